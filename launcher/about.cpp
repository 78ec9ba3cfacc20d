/*
 * Builds the whole About box in its constructor, with child widgets at fixed pixel positions
 * inside a dialog that cannot be resized. The widgets have the dialog as parent, which therefore
 * deletes them, and OK closes the dialog as accepted.
 */
#include "launcher/about.h"

#include <QStyle>

#include "launcher/form_helpers.h"

TAboutBox::TAboutBox(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ProgramIcon(new QLabel(this)),
      ProductName(new QLabel("QEL StartDeck", this)),
      Version(new QLabel("Version 3.11 Build 100", this)),
      OKButton(new QPushButton("OK", this)) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setFixedSize(260, 130);
  ProgramIcon->setObjectName("ProgramIcon");
  ProductName->setObjectName("ProductName");
  Version->setObjectName("Version");
  OKButton->setObjectName("OKButton");
  ProgramIcon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  ProgramIcon->setGeometry(16, 16, 32, 32);
  ProductName->setGeometry(64, 16, 180, 18);
  // font() gives a copy, so the label changes when the copy is set again.
  QFont bold = ProductName->font();
  bold.setBold(true);
  ProductName->setFont(bold);
  Version->setGeometry(64, 40, 180, 18);
  OKButton->setGeometry(92, 90, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  PlaceBesideMainWindow(*this, mainWindow);
}
