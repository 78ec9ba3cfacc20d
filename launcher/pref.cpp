/*
 * Edits the launch settings in widgets and hands them back only on OK. The constructor loads the
 * widgets from the caller's LaunchSettings; OKClick copies them back through settings_, saves them
 * and closes the dialog. Cancel and Help both end in reject, which leaves the settings as they
 * were. The dialog keeps a pointer to the caller's object, which must therefore outlive it.
 */
#include "launcher/pref.h"

#include <QLineEdit>

#include "common/help_topic.h"
#include "launcher/form_helpers.h"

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
  CheckBox1->setObjectName("CheckBox1");
  GroupBox1->setObjectName("GroupBox1");
  CheckBox2->setObjectName("CheckBox2");
  GroupBox2->setObjectName("GroupBox2");
  Label1->setObjectName("Label1");
  SpinEdit1->setObjectName("SpinEdit1");
  Label2->setObjectName("Label2");
  OK->setObjectName("OK");
  Cancel->setObjectName("Cancel");
  Help->setObjectName("Help");

  CheckBox1->setGeometry(12, 10, 220, 20);
  GroupBox1->setGeometry(8, 34, 262, 44);
  CheckBox2->setGeometry(10, 14, 246, 20);
  GroupBox2->setGeometry(8, 86, 262, 80);
  Label1->setGeometry(10, 22, 206, 18);
  SpinEdit1->setGeometry(10, 44, 48, 24);
  Label2->setGeometry(66, 47, 100, 18);
  OK->setGeometry(280, 10, 75, 25);
  Cancel->setGeometry(280, 42, 75, 25);
  Help->setGeometry(280, 74, 75, 25);
  OK->setDefault(true);

  // The spin box clamps what it is given: a stored StartDelay of 0 shows as 1 and one of 12 as 9,
  // and OK then stores the clamped number.
  SpinEdit1->setRange(1, 9);
  SpinEdit1->setValue(5);
  SpinEdit1->findChild<QLineEdit*>()->setReadOnly(true);  // only the arrows change it
  CheckBox2->setEnabled(false);

  connect(CheckBox1, &QCheckBox::clicked, this, &TPreferences::CheckBox1Click);
  connect(OK, &QPushButton::clicked, this, &TPreferences::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Help, &QPushButton::clicked, this, &TPreferences::HelpClick);

  PlaceBesideMainWindow(*this, mainWindow);
  // setChecked does not emit clicked, so CheckBox1Click does not run here and CheckBox2 has to be
  // enabled by hand.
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
