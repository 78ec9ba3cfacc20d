#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>
#include <QString>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/qt/qt_message_box_backend.h"
#include "platform/qt/qt_message_boxes.h"
#include "platform/qt/qt_text.h"

namespace plat {
namespace {

// What a title bar holds beside its text: the window's icon and its buttons.
constexpr int kTitleBarRoom = 120;

constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;

// The buttons of each MB_ type, in Win32 order (MB_DEFBUTTONn picks the n-th).
struct ButtonSet {
  QMessageBox::StandardButton buttons[3];
  int count;
};
constexpr ButtonSet kButtonSets[] = {
    {{QMessageBox::Ok}, 1},                                           // MB_OK
    {{QMessageBox::Ok, QMessageBox::Cancel}, 2},                      // MB_OKCANCEL
    {{QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, 3},  // MB_ABORTRETRYIGNORE
    {{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, 3},    // MB_YESNOCANCEL
    {{QMessageBox::Yes, QMessageBox::No}, 2},                         // MB_YESNO
    {{QMessageBox::Retry, QMessageBox::Cancel}, 2},                   // MB_RETRYCANCEL
};

QMessageBox::Icon IconOf(std::uint32_t style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// A Windows line end is one line break.
QString FromAnsi(const ShortString& text) { return QtTextOfAnsi(text).replace("\r\n", "\n"); }

// Qt's complaints about a desktop it cannot reach would only bury the
// report that the box is about to make.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The program's application object, created on first need; false when Qt
// came up without a desktop.
bool EnsureApplication() {
  if (QCoreApplication::instance() == nullptr) {
    static std::string platforms = QtPlatformList();
    static char program[] = "qel", option[] = "-platform";
    static char* argv[] = {program, option, platforms.data(), nullptr};
    static int argc = 3;
    const QtMessageHandler previous = qInstallMessageHandler(Quiet);
    static QApplication application(argc, argv);
    qInstallMessageHandler(previous);
  }
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         !IsHeadlessPlatform(QGuiApplication::platformName().toStdString());
}

}  // namespace

std::unique_ptr<QMessageBox> BuildQtMessageBox(const ShortString& text, const ShortString& caption,
                                               std::uint32_t style) {
  auto box = std::make_unique<QMessageBox>();
  box->setIcon(IconOf(style));
  box->setWindowTitle(FromAnsi(caption));
  box->setText(FromAnsi(text));
  const std::uint32_t type = style & MB_TYPEMASK;
  const ButtonSet& set = kButtonSets[type < std::size(kButtonSets) ? type : 0];
  QMessageBox::StandardButtons buttons;
  for (int i = 0; i < set.count; ++i) buttons |= set.buttons[i];
  box->setStandardButtons(buttons);
  const std::uint32_t index = (style & MB_DEFMASK) >> 8;
  box->setDefaultButton(set.buttons[index < static_cast<std::uint32_t>(set.count) ? index : 0]);
  // Without an owner window every box is modal for the whole program; a
  // system-modal one also stays above every other window.
  box->setWindowModality(Qt::ApplicationModal);
  if ((style & MB_SYSTEMMODAL) != 0) box->setWindowFlag(Qt::WindowStaysOnTopHint);
  // As wide as its caption, as Windows makes a box: else the window manager
  // cuts a short box's title down to its first letter.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(box->fontMetrics().horizontalAdvance(box->windowTitle()) + kTitleBarRoom, 0),
                  grid->rowCount(), 0, 1, grid->columnCount());
  return box;
}

int Win32Result(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return kIdAbort;
    case QMessageBox::Retry: return kIdRetry;
    case QMessageBox::Ignore: return kIdIgnore;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
  }
}

int QtMessageBoxBackend::Show(const ShortString& text, const ShortString& caption, std::uint32_t style) {
  const std::unique_ptr<QMessageBox> box = BuildQtMessageBox(text, caption, style);
  return Win32Result(static_cast<QMessageBox::StandardButton>(box->exec()));
}

std::string QtPlatformList() {
#ifdef _WIN32
  // The desktop is always there; offscreen, the one a script chooses, ships
  // beside it.
  const std::string desktops = "windows", fallback = "offscreen";
#else
  std::string desktops;
  if (NonEmptyEnv("WAYLAND_DISPLAY") != nullptr) desktops += "wayland;";
  if (NonEmptyEnv("DISPLAY") != nullptr) desktops += "xcb;";
  const std::string fallback = "minimal";
#endif
  std::string list = desktops;
  if (const char* chosen = NonEmptyEnv("QT_QPA_PLATFORM")) list = chosen;
  if (!list.empty() && list.back() != ';') list += ';';
  return list + fallback;
}

MessageBoxBackend* DesktopMessageBoxes() {
  if (!EnsureApplication()) return nullptr;
  static QtMessageBoxBackend backend;
  return &backend;
}

}  // namespace plat
