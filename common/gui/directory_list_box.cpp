/*
 * Shows one directory as a fully opened tree and moves it on request. Double clicks and Enter
 * queue a call to SetDirectory, while SetDrive turns a letter into a path and calls it directly.
 * SetDirectory finishes its checks before it stores the path, rebuilds the rows and refreshes the
 * label. The rows carry their full DOS path as item data, so the displayed text is not parsed.
 */
#include "common/gui/directory_list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_text.h"

namespace {

constexpr int kRowHeight = 16;
constexpr int kPathRole = Qt::UserRole;

// The names of the visible subfolders of a directory, sorted as a person
// reads them (letter case aside).
std::vector<ShortString> Subfolders(const ShortString& directory) {
  std::vector<ShortString> names;
  const ShortString pattern = directory + (directory.ends_with("\\") ? "*.*" : "\\*.*");
  plat::FindState search;
  for (int e = plat::Win32().FindFirst(pattern, plat::kAttrDirectory, search); e == 0;
       e = plat::Win32().FindNext(search)) {
    const ShortString& name = search.found.name;
    // The search attribute adds directories to the ordinary files instead of selecting them, so
    // files are filtered out here.
    if ((search.found.attributes & plat::kAttrDirectory) != 0 && name != "." && name != "..") names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const ShortString& a, const ShortString& b) {
    // Compared as Qt text rather than as ANSI bytes, so that accented letters also sort without
    // regard to case.
    return QString::compare(plat::QtTextOfAnsi(a), plat::QtTextOfAnsi(b), Qt::CaseInsensitive) < 0;
  });
  return names;
}

ShortString Join(const ShortString& directory, const ShortString& name) {
  return directory.ends_with("\\") ? directory + name : directory + "\\" + name;
}

// What the form library's directory list raises when it cannot change to a
// directory, shown as the program's top-level handler shows it.
void Report(int code, const ShortString& directory) {
  if (plat::GuiApplication* app = plat::GuiApplication::Instance())
    app->ShowException(plat::RuntimeIoError(code, "ChDir(" + directory.str() + ")"));
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setIconSize(QSize(kRowHeight - 2, kRowHeight - 2));
  setIndentation(10);
  // Rebuilding the tree inside the double-click would pull the clicked row
  // away from under Qt's own handling of it.
  connect(this, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { OpenLater(PathOf(item)); });
}

ShortString TDirectoryListBox::PathOf(const QTreeWidgetItem* item) {
  // The path travels as raw ANSI bytes, with no conversion to Unicode and back, so it is exactly
  // what Rebuild stored.
  return ShortString(item->data(0, kPathRole).toByteArray().toStdString());
}

int TDirectoryListBox::SetDirectory(const ShortString& directory) {
  ShortString full;
  int code = plat::Win32().FullPath(directory, full);
  if (code == plat::kFileNotFound) code = plat::kPathNotFound;  // a directory is a path
  std::uint8_t attributes = 0;
  if (code == 0) code = plat::Win32().GetAttributes(full, attributes);
  if (code == 0 && (attributes & plat::kAttrDirectory) == 0) code = plat::kPathNotFound;
  if (code == 0) {
    // A drive that does not answer shows here, before the tree is changed.
    plat::FindState search;
    const int probe = plat::Win32().FindFirst(Join(full, "*.*"), plat::kAttrDirectory, search);
    // A directory without entries is no failure: these two codes only say that the search found
    // nothing.
    if (probe != 0 && probe != plat::kFileNotFound && probe != plat::kNoMoreFiles) code = probe;
  }
  if (code != 0) {
    Report(code, directory);
    return code;
  }
  const bool changed = full != directory_;
  directory_ = full;
  // The index needs an upper-case drive letter at the front of full: C:\QEL3 goes to slot 2.
  lastOnDrive_[static_cast<std::size_t>(full[0] - 'A')] = full;
  // Rebuilt even when the path is the same, so choosing the current directory again rereads its
  // subfolders; only a real move emits Change.
  Rebuild();
  UpdateLabel();
  if (changed) emit Change();
  return 0;
}

int TDirectoryListBox::SetDrive(char drive) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  // This return shows no box. The '\0' that an empty drive list gives ends here too.
  if (letter < 'A' || letter > 'Z') return plat::kPathNotFound;
  ShortString target = lastOnDrive_[static_cast<std::size_t>(letter - 'A')];
  // Empty means that this tree has not yet shown a directory on the drive.
  if (target.empty()) {
    if (int e = plat::Win32().GetCurrentDirectory(letter, target)) {
      // Only this failure is reported here; SetDirectory reports its own.
      Report(e, ShortString(std::string(1, letter) + ":"));
      return e;
    }
  }
  return SetDirectory(target);
}

void TDirectoryListBox::SetDirLabel(QLabel* label) {
  dirLabel_ = label;
  UpdateLabel();
}

// Draws the tree anew from directory_, which must already hold a full path with its root in the
// first three characters.
void TDirectoryListBox::Rebuild() {
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  auto makeItem = [&](QTreeWidgetItem* parent, const ShortString& text, const ShortString& path, const QIcon& icon) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, plat::QtTextOfAnsi(text));
    item->setIcon(0, icon);
    item->setData(0, kPathRole, QByteArray(path.data(), static_cast<int>(path.size())));
    item->setSizeHint(0, QSize(0, kRowHeight));
    return item;
  };
  // The root, then each folder of the path, each inside the one before.
  ShortString path = directory_.substr(0, 3);
  QTreeWidgetItem* current = makeItem(nullptr, path, path, open);
  // For C:\QEL3\DATA the names start at 3 and 8: the first ends at the backslash at 7, the second
  // at the size, 12, and start becomes 13, which ends the loop. At a root the size is 3 and the
  // loop does not run.
  for (std::size_t start = 3; start < directory_.size();) {
    std::size_t end = directory_.find('\\', start);
    if (end == ShortString::npos) end = directory_.size();
    const ShortString name = directory_.substr(start, end - start);
    path = Join(path, name);
    current = makeItem(current, name, path, open);
    start = end + 1;
  }
  for (const ShortString& name : Subfolders(directory_)) makeItem(current, name, Join(directory_, name), closed);
  // Items start out folded, and setItemsExpandable(false) only keeps the user from folding and
  // unfolding. The expansion has to come after the last row is made.
  expandAll();
  setCurrentItem(current);
  scrollToItem(current);
}

void TDirectoryListBox::OpenLater(const ShortString& directory) {
  // The lambda keeps its own copy of the path, because the row it came from is deleted by Rebuild.
  // With this as context, Qt drops the call if the list is destroyed first.
  QMetaObject::invokeMethod(this, [this, directory] { SetDirectory(directory); }, Qt::QueuedConnection);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && currentItem() != nullptr && PathOf(currentItem()) != directory_) {
    OpenLater(PathOf(currentItem()));
    event->accept();
    return;
  }
  if (enter) {
    // An ignored key goes on to the parent widget, where QDialog presses its default button.
    event->ignore();  // the dialog's default button
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

// Every row is open already: there is nothing to fold, so no branch marks.
void TDirectoryListBox::drawBranches(QPainter*, const QRect&, const QModelIndex&) const {}

void TDirectoryListBox::UpdateLabel() {
  if (dirLabel_ == nullptr) return;
  const QString text = plat::QtTextOfAnsi(directory_);
  // Shortened for the label's width at this moment; a label resized later keeps this text until
  // the next update. The tool tip holds the full path.
  dirLabel_->setText(dirLabel_->fontMetrics().elidedText(text, Qt::ElideMiddle, dirLabel_->width()));
  dirLabel_->setToolTip(text);
}
