/*
 * Holds the product texts as constants and picks one from the disk number.
 */
#include "installer/feature_texts.h"

#include <algorithm>
#include <array>

namespace {

const std::array<ShortString, 4> kFeatureTexts = {
    "One directory tree joins your mail systems:\r"
    "- cc:Mail, MHS, Lotus Notes and MS Exchange\r"
    "- MS Mail, Novell GroupWise and MCI Mail\r"
    "- Internet mail over UUCP, SMTP and POP3\r"
    "- Messages to pagers\r",
    "Every message finds its gate:\r"
    "- Each recipient routed by the domain of the address\r"
    "- Unknown recipients reported back to the sender\r"
    "- Several sorters share one message store safely\r",
    "Attachments are checked for viruses:\r"
    "- Your site's own scanner looks at every attachment\r"
    "- Infected files removed, the administrator alerted\r",
    "QEL StartDeck runs the gateway:\r"
    "- It finds the modules of your installation\r"
    "- Starts them one after another, or by itself\r"
    "- A run can be aborted at any time\r",
};

}  // namespace

const ShortString& FeatureTextOfDisk(int disk) {
  // Two neighbouring disks share an index: disk 1 gives 0 / 2 = 0, disk 2 gives 1 / 2 = 0, disk 7
  // gives 6 / 2 = 3. The clamp keeps a number such as 0 or 8 inside the array.
  return kFeatureTexts[static_cast<std::size_t>(std::clamp(disk - 1, 0, 6) / 2)];
}
