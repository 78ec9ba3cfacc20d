// The launcher's check list: a list of rows with check marks, one row
// highlighted at most. Its current row is the highlighted one, so that the
// frame of the current row never marks a row that is not highlighted: a
// list that gets the focus with nothing highlighted keeps no current row
// (the first arrow key highlights the first row), where Qt's view would
// make its first row current.
#pragma once

#include <QListWidget>

class TCheckListBox : public QListWidget {
  Q_OBJECT

 public:
  using QListWidget::QListWidget;

 protected:
  void focusInEvent(QFocusEvent* event) override;
};
