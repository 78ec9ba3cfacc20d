/*
 * Showing the window only starts a timer; its tick hands the window to RunInstallation, which
 * reaches the wizard, the copy window and the feature text through the InstallationUi overrides
 * here. running_ spans that call and keeps closeEvent from closing the window meanwhile.
 * exitStatus_ carries the outcome: a completed or cancelled run goes straight to EndProgram, while
 * an I/O error leaves its code there until the user closes the window. The child widgets belong to
 * Qt's parent tree, but the copy window is held by copyFiles_.
 */
#include "installer/main.h"

#include <QCloseEvent>

#include "common/time_helpers.h"
#include "installer/exit_status.h"
#include "installer/feature_texts.h"
#include "installer/installation_run.h"
#include "installer/step.h"
#include "platform/io_error.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_forms.h"
#include "platform/qt/qt_text.h"

namespace {

constexpr QSize kOuterSize(640, 480);
constexpr int kTimerIntervalMs = 100;
constexpr QPoint kTitleAt(15, 7);
constexpr QPoint kTitleShadowAt(19, 10);
constexpr QPoint kSlotsAt[TInstallation::kFeatureSlots] = {{12, 110}, {12, 139}, {12, 159},
                                                           {11, 178}, {11, 198}, {11, 217}};
constexpr QPoint kShadowOffset(2, 2);
const QColor kShadowGrey(128, 128, 128);

QLabel* TextLabel(QWidget* parent, const char* name, int pixelHeight, bool bold, const QColor& colour) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  QFont font("Times New Roman");
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// No layout manages these labels, so the size must follow each new text; a label left at its
// former size would cut off a longer line.
void PlaceText(QLabel& label, const QPoint& at, const QString& text) {
  label.setText(text);
  label.adjustSize();
  label.move(at);
}

}  // namespace

// The children are created from the bottom up, as siblings made later lie on top: the backdrop
// first, then the grey shadow, then the white title.
TInstallation::TInstallation()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Backdrop1(new TGradientBackdrop(this)),
      TitleShadow(TextLabel(this, "TitleShadow", 27, true, kShadowGrey)),
      Title(TextLabel(this, "Title", 27, true, Qt::white)),
      Timer1(new QTimer(this)),
      InputDlg1(new TInputDlg(this)) {
  setObjectName("Installation");
  setWindowTitle("QEL Gateway Installation");
  Backdrop1->setObjectName("Backdrop1");
  Timer1->setObjectName("Timer1");
  InputDlg1->setObjectName("InputDlg1");
  PlaceText(*TitleShadow, kTitleShadowAt, "QEL Gateway Installation");
  PlaceText(*Title, kTitleAt, "QEL Gateway Installation");
  for (int i = 0; i < kFeatureSlots; ++i) {
    const std::string number = std::to_string(i + 1);
    Shadows[i] = TextLabel(this, ("Shadow" + number).c_str(), 19, false, kShadowGrey);
    Labels[i] = TextLabel(this, ("Label" + number).c_str(), 19, false, Qt::white);
  }
  HideFeatureText();
  Timer1->setInterval(kTimerIntervalMs);
  connect(Timer1, &QTimer::timeout, this, &TInstallation::FormActivate);
  plat::KeepPlaced(*this, [this] { PlaceWindow(); });
}

TInstallation::~TInstallation() = default;

void TInstallation::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show event comes from the window system, as after minimising; it must not start
  // a second run.
  if (!event->spontaneous()) FormShow();
}

void TInstallation::FormShow() {
  firstRun_ = true;
  Shadows[0]->hide();
  Labels[0]->hide();
  Timer1->start();
  PlaceWindow();
}

void TInstallation::PlaceWindow() {
  // resize() takes the size without the frame: margins of 8, 31, 8 and 8 pixels, say, leave 624 x
  // 441.
  resize(kOuterSize.shrunkBy(plat::FrameMargins(*this)));
  plat::CenterOnScreen(*this);
}

void TInstallation::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Backdrop1->setGeometry(rect());
}

void TInstallation::FormActivate() {
  // The run opens modal loops in which a timer still going would tick again, so it is stopped
  // before anything else.
  Timer1->stop();
  if (!firstRun_) return;
  firstRun_ = false;
  running_ = true;
  try {
    const RunEnd end = RunInstallation(*this);
    running_ = false;
    EndProgram(end == RunEnd::kCompleted ? kExitCompleted : kExitCancelled);
  } catch (const plat::RuntimeIoError& error) {
    // The run ends where the error happened; the windows stay until the
    // user closes this one.
    running_ = false;
    // Kept for closeEvent, which passes it to EndProgram when the user closes the window.
    exitStatus_ = error.code();
    if (const plat::GuiApplication* app = plat::GuiApplication::Instance()) app->ShowException(error);
  }
}

void TInstallation::EndProgram(int exitStatus) {
  exitStatus_ = exitStatus;
  if (plat::GuiApplication* app = plat::GuiApplication::Instance()) app->Terminate(exitStatus);
}

void TInstallation::closeEvent(QCloseEvent* event) {
  // While the run goes on, the copy window's Cancel is the way out.
  if (running_) {
    event->ignore();
    return;
  }
  EndProgram(exitStatus_);
}

bool TInstallation::RunWizard() {
  TStepForm wizard(this);
  return wizard.exec() == plat::kModalOk;
}

CopyWindow& TInstallation::CreateCopyWindow() {
  // Members are destroyed before the QWidget base deletes its remaining children, so copyFiles_
  // deletes the window first and it is not deleted twice.
  copyFiles_ = std::make_unique<TCopyFiles>(this);
  return *copyFiles_;
}

void TInstallation::ReleaseCopyWindow() { copyFiles_.reset(); }

void TInstallation::ShowDiskFeatures(int disk) { ShowFeatureText(FeatureTextOfDisk(disk)); }

void TInstallation::HideFeatureText() {
  for (int i = 0; i < kFeatureSlots; ++i) {
    Shadows[i]->hide();
    Labels[i]->hide();
  }
}

void TInstallation::ShowFeatureText(const ShortString& text) {
  HideFeatureText();
  std::string_view rest = text.view();
  for (int i = 0; i < kFeatureSlots && !rest.empty(); ++i) {
    // "A\r\rB" puts A in slot 0, a blank line in slot 1 and B in slot 2. The last line may lack
    // its carriage return; lines after the sixth are dropped.
    const std::size_t end = rest.find('\r');
    const QString line = plat::QtTextOfAnsi(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    PlaceText(*Shadows[i], kSlotsAt[i] + kShadowOffset, line);
    PlaceText(*Labels[i], kSlotsAt[i], line);
    Shadows[i]->show();
    Labels[i]->show();
  }
}

void TInstallation::Pause(std::uint16_t seconds) { WaitSeconds(seconds); }

void TInstallation::FocusMainWindow() {
  raise();
  activateWindow();
}
