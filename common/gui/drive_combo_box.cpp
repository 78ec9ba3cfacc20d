/*
 * Lists the drives of the drive map, with the letter kept as item data so that Drive and SetDrive
 * do not depend on the displayed text. Change hangs on activated, which Qt emits for the user's
 * choices but not for setCurrentIndex.
 */
#include "common/gui/drive_combo_box.h"

#include <QStyle>

#include <cctype>
#include <string>

#include "platform/drive_map.h"

namespace {

// What stands in for the volume label: the host directory's own name.
QString LabelOf(const plat::Drive& drive) {
  if (drive.notReady) return {};
  const std::size_t slash = drive.hostRoot.rfind('/');
  // For /home/data the last slash is at 5 and the name is data. The root alone would leave an
  // empty name, so it is taken whole.
  const std::string name = drive.hostRoot == "/" ? drive.hostRoot : drive.hostRoot.substr(slash + 1);
  return QString::fromStdString(" [" + name + "]");
}

QStyle::StandardPixmap IconOf(const plat::Drive& drive) {
  // The letter is tested first, so a read-only A: still gets the diskette icon.
  if (drive.letter == 'A' || drive.letter == 'B') return QStyle::SP_DriveFDIcon;
  if (drive.readOnly) return QStyle::SP_DriveCDIcon;
  return QStyle::SP_DriveHDIcon;
}

}  // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  BuildList();
  connect(this, &QComboBox::activated, this, [this] { emit Change(); });
}

void TDriveComboBox::BuildList() {
  // Saved because clear drops the selection. If the drive has left the map, SetDrive fails and the
  // first entry stays selected.
  const char chosen = Drive();
  clear();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const plat::Drive* drive = plat::FindDrive(letter);
    if (drive == nullptr) continue;
    addItem(style()->standardIcon(IconOf(*drive)), QString(QChar(letter)) + ":" + LabelOf(*drive), QChar(letter));
  }
  if (chosen != '\0') SetDrive(chosen);
}

char TDriveComboBox::Drive() const {
  const QVariant letter = currentData();
  return letter.isValid() ? static_cast<char>(letter.toChar().toLatin1()) : '\0';
}

bool TDriveComboBox::SetDrive(char drive) {
  const int index = findData(QChar(static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))));
  if (index < 0) return false;
  setCurrentIndex(index);
  return true;
}
