#include "common/gui/inpdir.h"

#include <QKeyEvent>

#include "common/directory_checks.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/file_services.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_forms.h"
#include "platform/qt/qt_text.h"

namespace {

constexpr int kClientWidth = 303;
constexpr int kClientHeight = 232;

}  // namespace

TInpDirectory::TInpDirectory(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Label2(new QLabel("Folders:", this)),
      Label1(new QLabel(this)),
      DirectoryListBox1(new TDirectoryListBox(this)),
      Label3(new QLabel("Drives:", this)),
      DriveComboBox1(new TDriveComboBox(this)),
      OK(new QPushButton("&OK", this)),
      Cancel(new QPushButton("&Cancel", this)) {
  setObjectName("InpDirectory");
  setWindowTitle("Select Directory");
  setFixedSize(kClientWidth, kClientHeight);
  plat::PlaceControls({
      {Label2, "Label2", {8, 6, 198, 16}},
      {Label1, "Label1", {8, 24, 287, 16}},
      {DirectoryListBox1, "DirectoryListBox1", {8, 44, 198, 134}},
      {Label3, "Label3", {8, 182, 198, 16}},
      {DriveComboBox1, "DriveComboBox1", {8, 200, 198, 24}},
      {OK, "OK", {216, 44, 79, 25}},
      {Cancel, "Cancel", {216, 76, 79, 25}},
  });
  Label2->setBuddy(DirectoryListBox1);
  Label3->setBuddy(DriveComboBox1);
  OK->setDefault(true);
  DirectoryListBox1->SetDirLabel(Label1);

  connect(OK, &QPushButton::clicked, this, &TInpDirectory::OKClick);
  connect(Cancel, &QPushButton::clicked, this, &TInpDirectory::CancelClick);
  connect(DriveComboBox1, &TDriveComboBox::Change, this, &TInpDirectory::DriveComboBox1Change);
  plat::KeepPlaced(*this, [this] { plat::CenterOnScreen(*this); });
}

int TInpDirectory::ShowPicker(const ShortString& title, ShortString& directory, int helpContext) {
  setWindowTitle(plat::QtTextOfAnsi(title));
  resultCode_ = plat::kModalOk;
  // A bare C: would mean the current directory of the drive; with the backslash it is the root.
  if (directory.size() < 3) directory += '\\';
  // The probe really creates and deletes a file, so a start directory that is missing or
  // write-protected is replaced by the root of C:.
  if (ProbeWriteAccess(directory) != 0) directory = "C:\\";
  DirectoryListBox1->SetDirectory(directory);
  // Has to follow SetDirectory, because the drive is read from the directory the tree now shows.
  DriveComboBox1->SetDrive(DirectoryListBox1->Drive());
  helpContext_ = helpContext;
  if (const plat::GuiApplication* app = plat::GuiApplication::Instance()) helpFile_ = app->HelpFile();
  exec();
  directory = DirectoryListBox1->Directory();
  CanonicalDirName(directory);
  return resultCode_;
}

void TInpDirectory::OKClick() {
  resultCode_ = plat::kModalOk;
  accept();
}

void TInpDirectory::CancelClick() {
  resultCode_ = plat::kModalCancel;
  reject();
}

// Setting the list from here emits no Change, so the corrections below do not call this slot
// again.
void TInpDirectory::DriveComboBox1Change() {
  const char drive = DriveComboBox1->Drive();
  if (drive == 'A' || drive == 'B') {
    // A diskette drive that refuses even a look is not offered: back to C.
    plat::DosFile probe;
    const ShortString probeName = ShortString(std::string(1, drive)) + ":\\$.$";
    // Only a denied open sends the list back. A drive that merely has no file of this name answers
    // with another code and stays chosen.
    if (plat::Win32().Open(probeName, plat::OpenMode(plat::Access::kRead, plat::Sharing::kCompatibility), probe) ==
        plat::kAccessDenied)
      DriveComboBox1->SetDrive('C');
  }
  // A drive the tree cannot show has been reported; the list follows the tree.
  if (DirectoryListBox1->SetDrive(DriveComboBox1->Drive()) != 0) DriveComboBox1->SetDrive(DirectoryListBox1->Drive());
}

void TInpDirectory::keyPressEvent(QKeyEvent* event) {
  // Escape is the Cancel button's key; only the close box leaves the result at OK.
  if (event->key() == Qt::Key_Escape) {
    Cancel->click();
    return;
  }
  // F1 anywhere on the form opens its help topic; the context 0 its callers
  // give is the help's contents.
  if (event->matches(QKeySequence::HelpContents)) {
    plat::GuiApplication::ShowHelpFile(helpFile_, helpContext_);
    return;
  }
  QDialog::keyPressEvent(event);
}
