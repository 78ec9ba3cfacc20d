#include "platform/qt/qt_application.h"

#include <QDir>
#include <QIcon>

#include "platform/file_services.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/program_startup.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_text.h"
#include "platform/ui_services.h"

namespace plat {
namespace {

GuiApplication* g_instance = nullptr;
QtMessageHandler g_qtHandler = nullptr;

// Standard error carries the message boxes of an unattended run, which
// scripts read. Two of Qt's notes are true and nothing anyone can act on:
// the offscreen platform, the one for runs without a desktop, says for
// every window whose size hints change that it has no window manager to
// tell them to; and where the session has no XDG_RUNTIME_DIR (a script, a
// service, su), Qt says at its start that it takes a directory of its own.
void PassQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text == QLatin1String("This plugin does not support propagateSizeHints()") ||
      text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (g_qtHandler != nullptr) g_qtHandler(type, context, text);
}

}  // namespace

detail::GuiProgramStart::GuiProgramStart(int argc, char** argv)
    : parameters(StartProgram(argc, argv, CodePage::kAnsi1252)),
      programName(argc > 0 ? argv[0] : "qel"),
      platforms(QtPlatformList()) {
  // Before Qt starts, which is when it says the first of them.
  g_qtHandler = qInstallMessageHandler(PassQtMessage);
  qtArgv[0] = programName.data();
  qtArgv[1] = platformOption.data();
  qtArgv[2] = platforms.data();
}

GuiApplication::GuiApplication(int argc, char** argv)
    : detail::GuiProgramStart(argc, argv), QApplication(qtArgc, qtArgv) {
  g_instance = this;
  SetPump(&pump_);
  SetUiBackend(&ui_);
  UseQtMessageBoxesIfDisplay();
}

GuiApplication::~GuiApplication() {
  SetMessageBoxBackend(nullptr);
  SetUiBackend(nullptr);
  SetPump(nullptr);
  qInstallMessageHandler(g_qtHandler);
  g_instance = nullptr;
}

bool UseQtMessageBoxesIfDisplay() { return UseDesktopMessageBoxes(DesktopMessageBoxes); }

GuiApplication* GuiApplication::Instance() { return g_instance; }

void GuiApplication::SetTitle(std::string_view title) {
  title_ = ShortString(title);
  setApplicationName(QtTextOfAnsi(title_));
}

void GuiApplication::SetIcon(std::string_view name) {
  QIcon icon;
  const QString prefix = QStringLiteral(":/icons/%1/").arg(QLatin1String(name.data(), static_cast<qsizetype>(name.size())));
  for (const QString& size : QDir(prefix).entryList(QDir::Files)) icon.addFile(prefix + size);
  setWindowIcon(icon);
}

bool GuiApplication::ShowHelpFile(const ShortString& helpFile, int context) {
  std::string hostPath;
  if (helpFile.empty() || Win32().HostPath(helpFile, hostPath) != 0) return false;
  return ShowHelp(hostPath, context);
}

int GuiApplication::Run(const std::function<void()>& createForms) {
  terminated_ = false;
  exitStatus_ = 0;
  try {
    createForms();
  } catch (const RuntimeIoError& error) {
    ShowException(error);
    return error.code();
  }
  if (terminated_) {
    removePostedEvents(this, QEvent::MetaCall);  // the end that no loop is left to take
    return exitStatus_;
  }
  exec();
  return exitStatus_;
}

void GuiApplication::Terminate(int exitStatus) {
  terminated_ = true;
  exitStatus_ = exitStatus;
  // As the quit message of Windows: the loop ends when it takes the next
  // message, so the running handler finishes first.
  QMetaObject::invokeMethod(this, [exitStatus] { exit(exitStatus); }, Qt::QueuedConnection);
}

void GuiApplication::ShowException(const RuntimeIoError& error) const { ReportIoErrorBox(error, title_, false); }

bool GuiApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const RuntimeIoError& error) {
    ShowException(error);
    return false;
  }
}

}  // namespace plat
