// The launcher's About box: the program's icon, name and version.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* mainWindow);

  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QPushButton* OKButton;
};
