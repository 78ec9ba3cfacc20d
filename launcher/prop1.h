// The properties of one module row: its command line, working directory
// and parameters. In a connector installation they can be changed: OK puts
// the changes into the row at once and writes each changed one to the
// default INI file, where the next start reads it. In a full installation
// the dialog only shows them.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/gui/dir_dialog.h"
#include "launcher/module_table.h"

// The suffix of a row's [Launch] keys CommandLine and Parameters, by its
// program (in any case): "1" UUCP, "2" SMTP server, "3" SMTP sender,
// "4" POP3 sender, "" for every other module.
const char* KeySuffix(const ShortString& program);

class TProperties : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHelpContext = 384;

  TProperties(QWidget* mainWindow, ModuleTable& table);

  // Shows the row (the first is 1) and applies what the user changed.
  void ShowEntry(int row);

  QLabel* Label3;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLineEdit* Edit2;
  QPushButton* Button2;
  QLabel* Label2;
  QLineEdit* Edit3;
  QPushButton* Button3;
  QLabel* Label4;
  QLineEdit* Edit4;
  QPushButton* OK;
  QPushButton* Cancel;
  QPushButton* Help;
  QFileDialog* OpenDialog1;
  TDirDialog* DirDialog1;

 public slots:
  void Edit5Change();
  void Button2Click();
  void Button3Click();
  void HelpClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyChanges(ModuleEntry& entry, const ShortString& program, const ShortString& workDir,
                    const ShortString& parameters);

  ModuleTable* table_;
};
