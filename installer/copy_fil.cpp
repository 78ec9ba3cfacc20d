#include "installer/copy_fil.h"

#include <QCloseEvent>

#include "installer/setupvar.h"
#include "platform/message_box.h"
#include "platform/qt/qt_forms.h"
#include "platform/qt/qt_text.h"
#include "platform/ui_services.h"

namespace {

constexpr int kClientWidth = 360;
constexpr int kClientHeight = 115;
constexpr int kCornerGap = 10;
constexpr int kLabelPixelSize = 10;

}  // namespace

TCopyFiles::TCopyFiles(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      Label1(new QLabel("Source:", this)),
      Label3(new QLabel("-", this)),
      Label2(new QLabel("Destination:", this)),
      Label4(new QLabel("-", this)),
      Label5(new QLabel("This Disk:", this)),
      Gauge1(new TGauge(this)),
      Label6(new QLabel("Installation:", this)),
      Gauge2(new TGauge(this)),
      Cancel(new QPushButton("Cancel", this)),
      mainWindow_(mainWindow) {
  setObjectName("CopyFiles");
  setWindowTitle("Copying Files");
  setFixedSize(kClientWidth, kClientHeight);
  // The gauges take the width; the labels beside them are set small.
  QFont font = this->font();
  font.setPixelSize(kLabelPixelSize);
  setFont(font);
  plat::PlaceControls({
      {Label1, "Label1", {4, 6, 62, 16}},     {Label3, "Label3", {68, 6, 288, 16}},
      {Label2, "Label2", {4, 22, 62, 16}},    {Label4, "Label4", {68, 22, 288, 16}},
      {Label5, "Label5", {4, 43, 61, 16}},    {Gauge1, "Gauge1", {66, 42, 291, 18}},
      {Label6, "Label6", {4, 65, 61, 16}},    {Gauge2, "Gauge2", {66, 64, 291, 18}},
      {Cancel, "Cancel", {143, 87, 75, 25}},
  });
  Cancel->setDefault(true);
  connect(Cancel, &QPushButton::clicked, this, &TCopyFiles::CancelClick);
  FormCreate();
}

void TCopyFiles::FormCreate() {
  // Inside the main window's lower right corner, both frames counted.
  plat::KeepPlaced(*this, [this] {
    const QRect main = plat::OuterGeometry(*mainWindow_);
    const QSize own = plat::OuterGeometry(*this).size();
    move(main.left() + main.width() - own.width() - kCornerGap, main.top() + main.height() - own.height() - kCornerGap);
  });
}

// A label's new text costs more than the copy of a small file, and a
// window on the screen shows it only when it next repaints, as it looks at
// its messages. So while the window is up, only the names of the file in
// hand at that look reach the labels.
void TCopyFiles::ShowFiles(const ShortString& source, const ShortString& destination) {
  pendingSource_ = source;
  pendingDestination_ = destination;
  if (!isVisible()) {
    ShowPendingFiles();
  } else if (!filesPending_) {
    filesPending_ = true;
    QMetaObject::invokeMethod(this, &TCopyFiles::ShowPendingFiles, Qt::QueuedConnection);
  }
}

void TCopyFiles::ShowPendingFiles() {
  filesPending_ = false;
  Label3->setText(plat::QtTextOfAnsi(pendingSource_));
  Label4->setText(plat::QtTextOfAnsi(pendingDestination_));
}

void TCopyFiles::CancelClick() {
  CancelRequested = false;
  plat::Beep();
  if (plat::ShowMessageBox("Cancel Installation?", "Installation", plat::MB_YESNO | plat::MB_ICONQUESTION) ==
      plat::IDYES)
    CancelRequested = true;
}

// Escape is the Cancel button's key.
void TCopyFiles::reject() { Cancel->click(); }

// The window has no close box; it goes when the run releases it.
void TCopyFiles::closeEvent(QCloseEvent* event) { event->ignore(); }
