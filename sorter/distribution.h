// The sorting pass over one message: every recipient line is routed to the
// gate whose key matches its domain (an entry in the gate's index file) or
// counted down in the status file; the notices about the message are posted;
// a message with nothing outstanding is removed with its attachment files.
//
// The status file, opened exclusively, is the message's lock for the whole
// pass: another sorter or a gate that cannot open it leaves the message
// alone. Whether a message was distributed before is judged while the lock
// is held, so that two sorters can never both distribute it.
//
// A pass can be killed at any moment and is finished by the next sorter that
// takes the lock: the pass marks the message (pass_mark.h) before its first
// change and deletes the mark after its last step. A resumed pass writes no
// index entry, counts no recipient and posts no notice twice.
#pragma once

#include "sorter/pass_types.h"
#include "sorter/sorter_state.h"

namespace sorter {

// A message found in the store, or named. Skipped when it is locked or when
// an index file of it lies in a directory of gateDirTable and it has no mark;
// a marked message's pass is resumed. When the run scans attachments, each
// goes through the site's scanner before the first recipient is routed; a
// message that loses one is rewritten without it, and the administrator is
// alerted. Recipients without a gate get a notice to the sender.
PassEnd SortMessage(SorterState& state, const ShortString& base);

// The pass of a notice that the sorter has just written, whose lock (its
// status file) and mark it holds: recipients without a gate are only counted
// down. Both are let go at the end.
PassEnd DistributeNotice(SorterState& state, const ShortString& base, LockedMessage& notice, PassRecord& record);

}  // namespace sorter
