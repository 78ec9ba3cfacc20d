// The input dialog as a component placed on a form: set Title (the window's
// caption), Caption (the label), Text and MaxLength, call Execute.
#pragma once

#include <QObject>

#include "installer/installation_ui.h"

class TInputDlg : public QObject, public InputDialog {
  Q_OBJECT

 public:
  explicit TInputDlg(QObject* owner = nullptr) : QObject(owner) {}

  // Shows the form modally; on OK, Text takes the edit field. The form lives
  // only while it is shown.
  bool Execute() override;
};
