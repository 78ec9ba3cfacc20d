/*
 * Runs the input form modally with the component's properties; Text stays as it was unless OK ends
 * the form.
 */
#include "installer/inputdlg.h"

#include "installer/inpdlg2.h"
#include "platform/qt/qt_text.h"

bool TInputDlg::Execute() {
  TInputDlg2 form;
  form.setWindowTitle(plat::QtTextOfAnsi(Title));
  form.Label1->setText(plat::QtTextOfAnsi(Caption));
  form.Edit1->setText(plat::QtTextOfAnsi(Text));
  // Without a limit the capacity of a ShortString still bounds the field.
  form.Edit1->setMaxLength(MaxLength > 0 ? MaxLength : ShortString::kMaxLength);
  if (form.exec() != plat::kModalOk) return false;
  Text = plat::AnsiOfQtText(form.Edit1->text());
  return true;
}
