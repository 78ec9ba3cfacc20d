// The form of the input dialog: a label, an edit field, OK and Cancel;
// always on top, centred on the screen.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/qt_forms.h"

class TInputDlg2 : public QDialog {
  Q_OBJECT

 public:
  explicit TInputDlg2(QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* OK;
  QPushButton* Cancel;

 public slots:
  void OKClick();
  void CancelClick();

 protected:
  void reject() override;
};
