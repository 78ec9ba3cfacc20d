// The folder tree of the directory picker, the form library's directory
// list: the path from the drive's root down to the current directory as
// open folders, and the subfolders of the current directory below it. A
// double click, or Enter on a highlighted folder, makes that folder current;
// Enter on the current folder is left to the dialog (its default button).
// Folders are read through the Win32 file services and shown with their
// DOS names; hidden folders are not shown, as the directory search of
// Windows leaves them out.
#pragma once

#include <QTreeWidget>

#include <array>

#include "platform/short_string.h"

class QLabel;

class TDirectoryListBox : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TDirectoryListBox(QWidget* parent = nullptr);

  // "C:\QEL3", "C:\" at a root; empty until a directory is set.
  const ShortString& Directory() const { return directory_; }
  char Drive() const { return directory_.empty() ? '\0' : directory_[0]; }

  // Makes a directory current, in the spelling of the disk. A directory
  // that cannot be read is reported as the control's run-time error (the
  // box "I/O error N") and the tree stays as it was; the result is 0 or
  // that code.
  int SetDirectory(const ShortString& directory);
  // Moves to a drive, at the folder last current there in this tree, or
  // else at the drive's current directory. Failures as for SetDirectory.
  int SetDrive(char drive);
  // The label that shows the current directory, shortened in the middle
  // when it is too long for it.
  void SetDirLabel(QLabel* label);

  // The DOS path of a row.
  static ShortString PathOf(const QTreeWidgetItem* item);

 signals:
  void Change();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

 private:
  void Rebuild();
  void OpenLater(const ShortString& directory);
  void UpdateLabel();

  ShortString directory_;
  std::array<ShortString, 26> lastOnDrive_;  // the folder last current on each drive
  QLabel* dirLabel_ = nullptr;
};
