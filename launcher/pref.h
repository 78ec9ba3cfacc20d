// The Preferences dialog: the launch of the checked modules at start-up,
// the end of the program after it, and the pause between module starts.
// OK saves them at once in [Launch].
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "launcher/launch_settings.h"

class TPreferences : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpContext = 382;

  TPreferences(QWidget* mainWindow, LaunchSettings& settings);

  QCheckBox* CheckBox1;
  QGroupBox* GroupBox1;
  QCheckBox* CheckBox2;
  QGroupBox* GroupBox2;
  QLabel* Label1;
  QSpinBox* SpinEdit1;
  QLabel* Label2;
  QPushButton* OK;
  QPushButton* Cancel;
  QPushButton* Help;

 public slots:
  void CheckBox1Click();
  void OKClick();
  void HelpClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  LaunchSettings* settings_;
};
