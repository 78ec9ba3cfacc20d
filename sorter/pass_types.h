// What the sorting pass (distribution.h) shares with the notices it posts
// (notices.h) and with the scanner hook (virus_scan.h): how a pass ends, the
// lock of a message with the mark of its pass, and the message a notice is
// about.
#pragma once

#include "platform/record_file.h"
#include "sorter/pass_mark.h"
#include "sorter/sorter_state.h"

namespace sorter {

enum class PassEnd {
  kDone,      // distributed, resumed to its end, skipped or removed: the run goes on
  kLeftAsIs,  // the message cannot be handled: it is logged and stays, and the run goes on
  kStopRun,   // an index entry could not be written: the run ends (status 0)
};

// A message whose lock this sorter takes: its status file, opened
// exclusively, and the mark of its pass. Whoever cannot open the status file
// leaves the message alone, so the lock holds from the open until the pass
// lets go, and every step of the pass is made under it, the removal of the
// status file included. However the pass ends (a return, or the run-time
// error that ends the run), the mark is let go before the lock, so that the
// sorter that takes the lock next finds the mark free; a mark that the pass
// did not delete stays on disk for that sorter, as after a kill.
struct LockedMessage {
  // Members go in the reverse of this order: the mark, then the status file.
  plat::RecordFile status{plat::Dos(), 2};
  PassMark mark;

  // The end of the pass under the lock, in the same order.
  void Release() {
    mark.Close();
    status.Close();
  }
};

// The message a notice is about, whose pass posts it: its base and its mark.
struct NoticeParent {
  SorterState& state;
  const ShortString& base;
  PassMark& mark;
  PassRecord& record;
};

}  // namespace sorter
