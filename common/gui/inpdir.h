// The form of the directory picker: a folder tree and a drive list, OK and
// Cancel. TDirDialog shows it; ShowPicker runs it once.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "common/gui/directory_list_box.h"
#include "common/gui/drive_combo_box.h"
#include "platform/short_string.h"
#include "platform/qt/qt_forms.h"

class TInpDirectory : public QDialog {
  Q_OBJECT

 public:
  explicit TInpDirectory(QWidget* parent = nullptr);

  // Shows the form modally at the directory (one that cannot be written is
  // replaced by C:\) and gives back the tree's directory in canonical form,
  // whatever the ending; the result is plat::kModalOk or plat::kModalCancel. Closing
  // with the close box counts as OK.
  int ShowPicker(const ShortString& title, ShortString& directory, int helpContext);

  int HelpContext() const { return helpContext_; }
  const ShortString& HelpFile() const { return helpFile_; }

  QLabel* Label2;
  QLabel* Label1;
  TDirectoryListBox* DirectoryListBox1;
  QLabel* Label3;
  TDriveComboBox* DriveComboBox1;
  QPushButton* OK;
  QPushButton* Cancel;

 public slots:
  void OKClick();
  void CancelClick();
  void DriveComboBox1Change();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int resultCode_ = plat::kModalOk;
  int helpContext_ = 0;
  ShortString helpFile_;
};
