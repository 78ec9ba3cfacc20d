#include "launcher/pref.h"

#include <QLineEdit>

#include "common/help_topic.h"
#include "launcher/form_helpers.h"
#include "platform/qt/qt_forms.h"

TPreferences::TPreferences(QWidget* mainWindow, LaunchSettings& settings)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      CheckBox1(new QCheckBox("Launch Modules at Start Up", this)),
      GroupBox1(new QGroupBox(this)),
      CheckBox2(new QCheckBox("Terminate StartDeck After Start Up", GroupBox1)),
      GroupBox2(new QGroupBox("Delay:", this)),
      Label1(new QLabel("Delay Between Startups:", GroupBox2)),
      SpinEdit1(new QSpinBox(GroupBox2)),
      Label2(new QLabel("Seconds", GroupBox2)),
      OK(new QPushButton("&OK", this)),
      Cancel(new QPushButton("&Cancel", this)),
      Help(new QPushButton("&Help", this)),
      settings_(&settings) {
  setObjectName("Preferences");
  setWindowTitle("Preferences");
  setFixedSize(366, 178);
  plat::PlaceControls({
      {CheckBox1, "CheckBox1", {12, 10, 220, 20}},  {GroupBox1, "GroupBox1", {8, 34, 262, 44}},
      {CheckBox2, "CheckBox2", {10, 14, 246, 20}},  {GroupBox2, "GroupBox2", {8, 86, 262, 80}},
      {Label1, "Label1", {10, 22, 206, 18}},        {SpinEdit1, "SpinEdit1", {10, 44, 48, 24}},
      {Label2, "Label2", {66, 47, 100, 18}},        {OK, "OK", {280, 10, 75, 25}},
      {Cancel, "Cancel", {280, 42, 75, 25}},        {Help, "Help", {280, 74, 75, 25}},
  });
  OK->setDefault(true);

  SpinEdit1->setRange(1, 9);
  SpinEdit1->setValue(5);
  SpinEdit1->findChild<QLineEdit*>()->setReadOnly(true);  // only the arrows change it
  CheckBox2->setEnabled(false);

  connect(CheckBox1, &QCheckBox::clicked, this, &TPreferences::CheckBox1Click);
  connect(OK, &QPushButton::clicked, this, &TPreferences::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Help, &QPushButton::clicked, this, &TPreferences::HelpClick);

  PlaceBesideMainWindow(*this, mainWindow);
  if (settings.AutoLaunch) {
    CheckBox1->setChecked(true);
    CheckBox2->setEnabled(true);
    CheckBox2->setChecked(settings.TerminateAfterLaunch);
  }
  SpinEdit1->setValue(settings.StartDelay);
}

void TPreferences::CheckBox1Click() { CheckBox2->setEnabled(CheckBox1->isChecked()); }

void TPreferences::OKClick() {
  settings_->AutoLaunch = CheckBox1->isChecked();
  // CheckBox2 keeps its tick while disabled; without the first operand, unticking CheckBox1 would
  // still store a termination.
  settings_->TerminateAfterLaunch = settings_->AutoLaunch && CheckBox2->isChecked();
  settings_->StartDelay = SpinEdit1->value();
  SavePreferences(*settings_);
  accept();
}

// Closes the dialog as Cancel does, so unsaved edits are dropped.
void TPreferences::HelpClick() {
  ShowHelpTopic(kHelpContext);
  reject();
}

void TPreferences::keyPressEvent(QKeyEvent* event) {
  if (!OpenHelpOnF1(*event, kHelpContext)) QDialog::keyPressEvent(event);
}
