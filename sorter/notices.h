// Messages the sorter writes itself: the delivery failure notice to the
// sender of a message with recipients that no gate serves (and the virus
// alert of the scanner hook), from the administrator with the administrator
// in copy. A notice is complete on disk before it is distributed, at once.
#pragma once

#include "sorter/distribution.h"
#include "sorter/sorter_state.h"

namespace sorter {

// Writes QELxxxxx.STA (records 0 and 2) and QELxxxxx.MSG under a name no
// message has: 101 and 241 the administrator, 201 the addressee (both
// rewritten by the address table), 301 the subject, and a 900 line for each
// piece of the body between carriage returns; then distributes it. A name
// search that keeps failing otherwise than "taken" or "free" ends the run
// with the last code.
PassEnd PostNotice(SorterState& state, const ShortString& addressee, const ShortString& subject,
                   const ShortString& body);

// The notice about the message just sorted: to its sender, the subject
// "Delivery Failure: " and the subject, the body the heading and noRouteList.
PassEnd PostDeliveryFailure(SorterState& state);

}  // namespace sorter
