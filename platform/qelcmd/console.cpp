/*
 * Converts the interpreter's OEM messages to UTF-8 for standard error, and gives DOS codes the
 * wording that callers put before a name.
 */
#include "platform/qelcmd/console.h"

#include <cstdio>

#include "platform/codepage.h"
#include "platform/dos_error.h"

namespace qelcmd {

void Complain(std::string_view oemText) {
  std::fprintf(stderr, "%s\n", plat::ToUtf8(plat::CodePage::kOem850, oemText).c_str());
}

std::string DosMessage(int code) {
  switch (code) {
    case plat::kFileNotFound: return "File not found";
    case plat::kPathNotFound: return "Path not found";
    case plat::kAccessDenied: return "Access denied";
    case plat::kDriveNotReady: return "Drive not ready";
    // A code without wording here still reaches the user by its number.
    default: return "Error " + std::to_string(code);
  }
}

}  // namespace qelcmd
