#include "installer/inpdlg2.h"

#include "platform/qt/qt_forms.h"

namespace {

constexpr int kClientWidth = 302;
constexpr int kClientHeight = 94;

}  // namespace

TInputDlg2::TInputDlg2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      Label1(new QLabel(this)),
      Edit1(new QLineEdit(this)),
      OK(new QPushButton("&OK", this)),
      Cancel(new QPushButton("&Cancel", this)) {
  setObjectName("InputDlg2");
  setFixedSize(kClientWidth, kClientHeight);
  plat::PlaceControls({
      {Label1, "Label1", {8, 8, 286, 16}},
      {Edit1, "Edit1", {8, 28, 286, 22}},
      {OK, "OK", {136, 60, 75, 25}},
      {Cancel, "Cancel", {219, 60, 75, 25}},
  });
  Label1->setBuddy(Edit1);
  OK->setDefault(true);
  connect(OK, &QPushButton::clicked, this, &TInputDlg2::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &TInputDlg2::CancelClick);
  plat::KeepPlaced(*this, [this] { plat::CenterOnScreen(*this); });
}

void TInputDlg2::OKClick() { done(plat::kModalOk); }

// Must call done and not reject: reject is overridden to call this method, so the two would call
// each other without end.
void TInputDlg2::CancelClick() { done(plat::kModalCancel); }

// Escape and the close box end the dialog as Cancel does.
void TInputDlg2::reject() { CancelClick(); }
