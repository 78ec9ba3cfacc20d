// Messages the sorter writes itself: the delivery failure notice to the
// sender of a message with recipients that no gate serves (and the virus
// alert of the scanner hook), from the administrator with the administrator
// in copy. The pass of the message posts them while it holds the message's
// lock, and distributes each at once.
//
// A notice appears to the gates as their own messages do: its message file is
// complete before its status file is renamed into place under its final name,
// and that status file is open, as its lock, from the moment it appears until
// the notice's own pass is over. A notice has a mark of its own (pass_mark.h)
// from the moment its name is claimed, naming the message it is about; the
// mark of that message keeps, for each of its notices, how far the notice has
// come, so that a pass resumed after a kill posts each notice exactly once.
#pragma once

#include "sorter/pass_types.h"
#include "sorter/sorter_state.h"

namespace sorter {

// Posts the notice of slot (a slot of parent.record), or finishes posting it
// after a kill: QELxxxxx.MSG under a name no message has, with 101 and 241 the
// administrator, 201 the addressee (both rewritten by the address table), 301
// the subject and a 900 line for each piece of the body between carriage
// returns; then QELxxxxx.STA (records 0 and 2); then the notice's pass. A name
// search that keeps failing otherwise than "taken" or "free" ends the run
// with the last code. kLeftAsIs when the notice cannot be finished yet.
PassEnd PostNotice(NoticeParent& parent, NoticeSlot& slot, const ShortString& addressee, const ShortString& subject,
                   const ShortString& body);

// The notice about the message whose pass is parent's: to its sender, the
// subject "Delivery Failure: " and the subject, the body the heading and the
// addresses that no gate serves.
PassEnd PostDeliveryFailure(NoticeParent& parent);

}  // namespace sorter
