// The drive list of the directory picker, the form library's drive combo
// box: the drives of the drive map, letters in upper case, each with the
// name of the host directory it stands for. Change is emitted when the user
// picks a drive; setting the drive from the program emits nothing.
#pragma once

#include <QComboBox>

class TDriveComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TDriveComboBox(QWidget* parent = nullptr);

  // The chosen drive letter; '\0' when the map has none.
  char Drive() const;
  // Selects a drive of the list; false when the list has no such drive.
  bool SetDrive(char drive);
  // Reads the drive map again.
  void BuildList();

 signals:
  void Change();
};
