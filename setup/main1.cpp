#include "setup/main1.h"

#include <string>

#include "common/canonical.h"
#include "common/file_probe.h"
#include "common/file_utilities.h"
#include "common/path_helpers.h"
#include "common/startup_token.h"
#include "common/time_helpers.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/process.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_forms.h"
#include "platform/ui_services.h"
#include "platform/windows_system.h"

namespace {

constexpr int kClientWidth = 220;
constexpr int kClientHeight = 60;
constexpr std::string_view kInstaller = "INSTL32.EXE";
// ShellExecute's results up to this one are failures.
constexpr int kLastStartFailure = 32;
constexpr std::string_view kAnswersSwitch = "/ANSWERS=";

void EndProgram(int exitStatus) {
  plat::SetBusyCursor(false);
  if (plat::GuiApplication* app = plat::GuiApplication::Instance()) app->Terminate(exitStatus);
}

void ReportStartFailure(const ShortString& installer, int code) {
  plat::ShowMessageBox(installer + " could not be started!", "I/O error #" + std::to_string(code),
                       plat::MB_OK | plat::MB_ICONHAND);
  EndProgram(code);
}

// The installer runs in the Windows directory, so the answer file goes to it
// as a full DOS path: one given without a drive lies where setup was started.
ShortString FullAnswerFilePath(const ShortString& file) {
  ShortString full;
  if (plat::Win32().FullPath(file, full) == 0) return full;
  // A file that is not there goes on as named; the installer reports it.
  if (file.find(':') == 1) return file;
  plat::Win32().GetCurrentDirectory(0, full);
  if (file.starts_with("\\")) return full.substr(0, 2) + file;
  TrimTrailingChar(full, '\\');
  return full + "\\" + file;
}

}  // namespace

ShortString StartupParameters(const ShortString& sourceDir) {
  // A directory in canonical form has no blanks; one with a quote is quoted,
  // so that it still arrives as one parameter and adds none.
  return ShortString(kStartupToken) + " " + kStartupVersionWord + " " + plat::QuoteArgument(sourceDir.view());
}

TMainSetupForm::TMainSetupForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      Label1(new QLabel("Initializing setup!", this)),
      Label2(new QLabel("Please wait...", this)) {
  setObjectName("MainSetupForm");
  setWindowTitle("QEL Gateway Installation");
  setFixedSize(kClientWidth, kClientHeight);
  plat::PlaceControls({
      {Label1, "Label1", {0, 10, kClientWidth, 18}},
      {Label2, "Label2", {0, 32, kClientWidth, 18}},
  });
  Label1->setAlignment(Qt::AlignCenter);
  Label2->setAlignment(Qt::AlignCenter);
  plat::KeepPlaced(*this, [this] { plat::CenterOnScreen(*this); });
  FormCreate();
}

void TMainSetupForm::FormCreate() {
  plat::SetBusyCursor(true);  // until the installer has been started
  ShortString tail;
  plat::Win32().GetCurrentDirectory(0, sourceDir_);
  SplitPath(sourceDir_, 0, tail);
  if (const plat::GuiApplication* app = plat::GuiApplication::Instance()) {
    for (const ShortString& given : app->Parameters()) {
      ShortString parameter = Normalized(given);
      if (parameter.starts_with(kAnswersSwitch)) answerFile_ = FullAnswerFilePath(given.substr(given.find('=') + 1));
      if (parameter.find(':') != 1) continue;
      SplitPath(parameter, 0, tail);
      sourceDir_ = parameter;
    }
  }
  if (int e = ProbeFile(sourceDir_ + "\\" + kInstaller, true, true)) EndProgram(e);
}

void TMainSetupForm::FormActivate() {
  if (activated_) return;
  activated_ = true;
  const ShortString windowsDir = plat::GetWindowsDirectory();
  const ShortString installer = windowsDir + "\\" + kInstaller;
  try {
    // A copy that cannot be made is passed over: an earlier one may serve.
    CopyFileKeepDate(sourceDir_ + "\\" + kInstaller, installer);
  } catch (const plat::RuntimeIoError& error) {
    // The copy broke off in the middle and never took the place of an earlier
    // one; the installer the user asked for is not there, so none is started.
    if (const plat::GuiApplication* app = plat::GuiApplication::Instance()) app->ShowException(error);
    EndProgram(error.code());
    return;
  }
  WaitSeconds(2);
  // The installer's copy lies alone in the Windows directory: the libraries
  // it loads are the medium's, beside the one it was copied from.
  plat::PutLibrariesOnSearchPath(sourceDir_);
  if (!answerFile_.empty()) {
    RunInstallerUnattended(installer, windowsDir);
    return;
  }
  const int started = plat::ShellExecute(plat::Win32(), installer, StartupParameters(sourceDir_), windowsDir,
                                         plat::SW_SHOW);
  if (started <= kLastStartFailure) {
    ReportStartFailure(installer, started);
    return;
  }
  EndProgram(0);
}

void TMainSetupForm::RunInstallerUnattended(const ShortString& installer, const ShortString& windowsDir) {
  // The wait gives the window no chance to repaint: it goes first.
  hide();
  plat::DispatchAllMessages();
  ChangeDir(windowsDir);
  const std::string parameters =
      StartupParameters(sourceDir_).str() + " " + plat::QuoteArgument("/ANSWERS=" + answerFile_.str());
  int exitStatus = 0;
  if (const int e = plat::RunAndWait(plat::Win32(), installer, parameters, exitStatus)) {
    ReportStartFailure(installer, e);
    return;
  }
  EndProgram(exitStatus);
}

void TMainSetupForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The form library activates the main form when it first shows; a window
  // manager may give the window focus late or never, so the first showing
  // is the moment, taken once the window is up.
  if (!activated_) QMetaObject::invokeMethod(this, &TMainSetupForm::FormActivate, Qt::QueuedConnection);
}
