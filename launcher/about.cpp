#include "launcher/about.h"

#include <QApplication>

#include "launcher/form_helpers.h"
#include "platform/qt/qt_forms.h"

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
  plat::PlaceControls({
      {ProgramIcon, "ProgramIcon", {16, 16, 32, 32}},
      {ProductName, "ProductName", {64, 16, 180, 18}},
      {Version, "Version", {64, 40, 180, 18}},
      {OKButton, "OKButton", {92, 90, 75, 25}},
  });
  ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  QFont bold = ProductName->font();
  bold.setBold(true);
  ProductName->setFont(bold);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  PlaceBesideMainWindow(*this, mainWindow);
}
