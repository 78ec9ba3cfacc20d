// The sorting pass over one message: every recipient line is routed to the
// gate whose key matches its domain (an entry in the gate's index file) or
// counted down in the status file; a message with nothing outstanding is
// removed with its attachment files.
//
// The status file, opened exclusively, is the message's lock for the whole
// pass: another sorter or a gate that cannot open it leaves the message
// alone. Whether a message was distributed before is judged while the lock
// is held, so that two sorters can never both distribute it.
#pragma once

#include "platform/record_file.h"
#include "sorter/sorter_state.h"

namespace sorter {

enum class PassEnd {
  kDone,     // distributed, skipped or removed: the run goes on
  kStopRun,  // an index entry could not be written: the run ends (status 0)
};

// A message found in the store. Skipped when it is locked or when an index
// file of it lies in a directory of gateDirTable; sets noRouteList,
// messageSender and messageSubject.
PassEnd SortMessage(SorterState& state, const ShortString& base);

// A notice the sorter has just written, whose status file it still holds
// open (the lock, taken when the notice was created, so that no other
// sorter can take the notice first): no check, and recipients without a gate
// are only counted down. The status file is closed at the end.
PassEnd DistributeMessage(SorterState& state, const ShortString& base, plat::RecordFile& status);

}  // namespace sorter
