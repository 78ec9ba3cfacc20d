// The installation wizard: three pages (Directory, Register, Finished) in a
// page stack without tabs, Back, Next and Cancel. It collects the answers
// (step_state.h) and writes nothing; the installation run reads them once
// it has closed. Shown modally; the result is plat::kModalOk (finished) or
// plat::kModalCancel (cancelled).
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <array>

#include "common/gui/dir_dialog.h"
#include "platform/qt/qt_forms.h"

class TStepForm : public QDialog {
  Q_OBJECT

 public:
  enum class Page { kDirectory, kRegister, kFinished };

  explicit TStepForm(QWidget* parent = nullptr);

  Page CurrentPage() const { return page_; }

  QFrame* Panel1;
  QLabel* Image1;
  QStackedWidget* Notebook1;
  QFrame* Bevel1;
  QPushButton* BackButton;
  QPushButton* NextButton;
  QPushButton* Cancel;
  // The Directory page.
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* Edit1;  // the target directory
  QPushButton* Button1;
  QCheckBox* CheckBox1;
  QLabel* Label3;
  QLineEdit* Edit2;  // the old directory
  QPushButton* Button2;
  // The Register page: company, contact, telephone, fax, e-mail.
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  // The Finished page.
  QLabel* Label9;
  TDirDialog* DirDialog1;

 public slots:
  void FormCreate();
  void FormShow();
  void FormActivate();
  void NextButtonClick();
  void BackButtonClick();
  void Button1Click();
  void Button2Click();
  void CheckBox1Click();
  void CancelClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // FormClose
  void reject() override;

 private:
  bool ValidatePage();
  void GoTo(Page page);
  // The picker behind the "---" buttons: title, the field it fills, and
  // whether the chosen directory gets the QEL3 suffix.
  void PickDirectory(const char* title, QLineEdit& field, bool qel3Suffix);
  std::array<QLineEdit*, 5> RegisterFields() const { return {Edit3, Edit4, Edit5, Edit6, Edit7}; }

  Page page_ = Page::kDirectory;
  bool moved_ = false;
};
