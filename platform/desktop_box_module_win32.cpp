// The desktop's boxes on Win32 are the system's own: MessageBoxW, with the
// style bits as they stand, no module needed. A process without a visible
// desktop (a service's window station) keeps its boxes on standard error.
#include <string>

#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/win32_host.h"

namespace plat {
namespace {

class Win32Boxes : public MessageBoxBackend {
 public:
  int Show(const ShortString& text, const ShortString& caption, std::uint32_t style) override {
    return ::MessageBoxW(nullptr, Wide(ToUtf8(CodePage::kAnsi1252, text.view())).c_str(),
                         Wide(ToUtf8(CodePage::kAnsi1252, caption.view())).c_str(), style);
  }
};

bool DesktopVisible() {
  USEROBJECTFLAGS flags{};
  HWINSTA station = ::GetProcessWindowStation();
  return station != nullptr && ::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
         (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace

bool UseDesktopMessageBoxModule() {
  static Win32Boxes boxes;
  if (!DesktopVisible()) return false;
  SetMessageBoxBackend(&boxes);
  return true;
}

}  // namespace plat
