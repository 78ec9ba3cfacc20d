#include "launcher/check_list_box.h"

#include <QItemSelectionModel>

void TCheckListBox::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  if (selectedItems().empty() && currentIndex().isValid()) selectionModel()->clearCurrentIndex();
}
