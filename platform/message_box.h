// Message boxes with the Win32 style bits. ShowMessageBox hands every box to
// the program's backend: the Qt backend in the GUI programs (no owner
// window), standard error in console programs, a scripted backend in tests.
// In unattended mode (QEL_UNATTENDED=1) every box is written to standard
// error as its caption, ": " and its text, and answered with its default
// button; no box then waits for a person. Texts and captions are cut at 255
// characters.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_string.h"

namespace plat {

// Buttons.
constexpr std::uint32_t MB_OK = 0x0000;
constexpr std::uint32_t MB_OKCANCEL = 0x0001;
constexpr std::uint32_t MB_YESNOCANCEL = 0x0003;
constexpr std::uint32_t MB_YESNO = 0x0004;
constexpr std::uint32_t MB_TYPEMASK = 0x000F;
// Icons.
constexpr std::uint32_t MB_ICONHAND = 0x0010;  // error / stop
constexpr std::uint32_t MB_ICONERROR = MB_ICONHAND;
constexpr std::uint32_t MB_ICONSTOP = MB_ICONHAND;
constexpr std::uint32_t MB_ICONQUESTION = 0x0020;
constexpr std::uint32_t MB_ICONEXCLAMATION = 0x0030;  // warning
constexpr std::uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr std::uint32_t MB_ICONASTERISK = 0x0040;  // information
constexpr std::uint32_t MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr std::uint32_t MB_ICONMASK = 0x00F0;
// Default button.
constexpr std::uint32_t MB_DEFBUTTON1 = 0x0000;
constexpr std::uint32_t MB_DEFBUTTON2 = 0x0100;
constexpr std::uint32_t MB_DEFBUTTON3 = 0x0200;
constexpr std::uint32_t MB_DEFMASK = 0x0F00;
// Modality.
constexpr std::uint32_t MB_APPLMODAL = 0x0000;
constexpr std::uint32_t MB_SYSTEMMODAL = 0x1000;
constexpr std::uint32_t MB_TASKMODAL = 0x2000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The answer a box gives when nobody presses anything: its default button.
int DefaultAnswer(std::uint32_t style);

class MessageBoxBackend {
 public:
  virtual ~MessageBoxBackend() = default;
  // Shows the box and returns the button pressed (IDOK, IDYES, ...).
  virtual int Show(const ShortString& text, const ShortString& caption, std::uint32_t style) = 0;
};

// The box as every program shows it.
int ShowMessageBox(std::string_view text, std::string_view caption, std::uint32_t style);

// Chooses the backend (null: standard error again). Unattended mode wins
// over any backend.
void SetMessageBoxBackend(MessageBoxBackend* backend);
bool UnattendedMode();

// The Qt platforms that show nothing to anyone.
inline bool IsHeadlessPlatform(std::string_view platform) { return platform == "offscreen" || platform == "minimal"; }

// True when a desktop can show a box: DISPLAY or WAYLAND_DISPLAY is set and
// QT_QPA_PLATFORM does not ask for the offscreen or the minimal platform.
bool DisplayAvailable();

// Makes the backend that desktopBoxes gives (null: none can reach a desktop)
// the program's, when a display is available; returns whether it did.
bool UseDesktopMessageBoxes(MessageBoxBackend* (*desktopBoxes)());

// The desktop's boxes for a program without windows of its own. They are a
// module beside the program, loaded only when a display is available and a
// box is about to be shown, so that such a program does not load Qt and its
// libraries at every start. Returns whether boxes now go to the desktop; when
// not (no display, Qt cannot reach it, or the module is missing, which is
// said on standard error), they keep going to standard error.
bool UseDesktopMessageBoxModule();
// The module's file name and the entry it exports: a function of no
// arguments that returns its MessageBoxBackend, or null when Qt came up
// without a desktop.
constexpr char kDesktopBoxModule[] = "QELBOXES.DLL";
constexpr char kDesktopBoxEntry[] = "QelDesktopMessageBoxes";

}  // namespace plat
