/*
 * Routes a message box to whatever can show it and returns the button chosen. ShowMessageBox cuts
 * both strings first, then in unattended mode writes and answers the box itself; otherwise it
 * passes the box to the backend set, or to standard error when there is none. Standard error
 * cannot ask, so its answer comes from the style bits alone.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/environment.h"

namespace plat {
namespace {

// Caption, ": " and text on standard error, in the terminal's UTF-8. A box
// breaks its lines at CR LF or at a CR alone; a terminal would take a lone
// CR as a return to the start of the line and write the rest over it.
void WriteBoxToStderr(const ShortString& text, const ShortString& caption) {
  std::string line = ToUtf8(CodePage::kAnsi1252, caption.view()) + ": ";
  const std::string body = ToUtf8(CodePage::kAnsi1252, text.view());
  // The CR of a CR LF is dropped because its LF is copied next; a lone or final CR becomes LF. So
  // "a\r\nb\rc" gives three lines.
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\r') {
      line.push_back(body[i]);
    } else if (i + 1 == body.size() || body[i + 1] != '\n') {
      line.push_back('\n');
    }
  }
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

class StderrBackend : public MessageBoxBackend {
 public:
  int Show(const ShortString& text, const ShortString& caption, std::uint32_t style) override {
    WriteBoxToStderr(text, caption);
    return DefaultAnswer(style);
  }
};

StderrBackend& TheStderrBackend() {
  static StderrBackend backend;
  return backend;
}

// Not owned: a backend must stay alive for as long as it is set here.
MessageBoxBackend* g_backend = nullptr;

}  // namespace

int DefaultAnswer(std::uint32_t style) {
  // Rows follow the button type, columns the default button's number; 0 marks a button the box
  // lacks.
  static constexpr int kButtons[][3] = {
      {IDOK, 0, 0},             // MB_OK
      {IDOK, IDCANCEL, 0},      // MB_OKCANCEL
      {3, 4, 5},                // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},  // MB_YESNOCANCEL
      {IDYES, IDNO, 0},         // MB_YESNO
      {4, IDCANCEL, 0},         // MB_RETRYCANCEL
  };
  const std::uint32_t type = style & MB_TYPEMASK;
  if (type >= std::size(kButtons)) return IDOK;
  // MB_YESNO with MB_DEFBUTTON2 gives 0x0100 >> 8 = 1, hence IDNO. With MB_DEFBUTTON3 the entry is
  // 0, and the first button, IDYES, answers.
  const std::uint32_t index = (style & MB_DEFMASK) >> 8;
  const int button = index < 3 ? kButtons[type][index] : 0;
  return button != 0 ? button : kButtons[type][0];
}

bool DisplayAvailable() {
  if (const char* chosen = NonEmptyEnv("QT_QPA_PLATFORM"); chosen != nullptr && IsHeadlessPlatform(chosen))
    return false;
  return NonEmptyEnv("DISPLAY") != nullptr || NonEmptyEnv("WAYLAND_DISPLAY") != nullptr;
}

bool UseDesktopMessageBoxes(MessageBoxBackend* (*desktopBoxes)()) {
  // desktopBoxes is not called without a display, and a null result leaves the current backend in
  // place.
  MessageBoxBackend* backend = DisplayAvailable() ? desktopBoxes() : nullptr;
  if (backend == nullptr) return false;
  SetMessageBoxBackend(backend);
  return true;
}

bool UnattendedMode() {
  const char* value = std::getenv("QEL_UNATTENDED");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

int ShowMessageBox(std::string_view text, std::string_view caption, std::uint32_t style) {
  const ShortString boxText(text);
  const ShortString boxCaption(caption);
  if (UnattendedMode()) {
    WriteBoxToStderr(boxText, boxCaption);
    return DefaultAnswer(style);
  }
  MessageBoxBackend& backend = g_backend != nullptr ? *g_backend : TheStderrBackend();
  return backend.Show(boxText, boxCaption, style);
}

void SetMessageBoxBackend(MessageBoxBackend* backend) { g_backend = backend; }

}  // namespace plat
