// The Windows build (qelwsort): its strings are ANSI, so every name is
// converted to OEM before it reaches DOS and back when DOS returns one; a
// fatal failure is a system-modal box with the stop icon (on the desktop when
// one is there, else on standard error).
#include "platform/codepage.h"
#include "platform/qt/qt_message_boxes.h"
#include "sorter/build.h"

namespace sorter {

plat::CodePage BuildCodePage() { return plat::CodePage::kAnsi1252; }

ShortString ToDosName(const ShortString& name) {
  ShortString oem = name;
  plat::AnsiToOem(&oem[0], oem.size());
  return oem;
}

ShortString FromDosName(const ShortString& name) {
  ShortString ansi = name;
  plat::OemToAnsi(&ansi[0], ansi.size());
  return ansi;
}

ShortString FindCommandShell() { return {}; }

int ReportFatalError(const plat::RuntimeIoError& error) {
  plat::UseQtMessageBoxesIfDisplay();
  plat::ReportIoErrorBox(error, "QELWSORT", /*systemModal=*/true);
  return error.code();
}

}  // namespace sorter
