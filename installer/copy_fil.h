// The copy window: the file being copied, a gauge for the disk and one for
// the whole installation, and Cancel, which asks before it sets
// CancelRequested. It stands in the lower right corner of the main window
// and stays on top.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "installer/gauge_widget.h"
#include "installer/installation_ui.h"
#include "platform/short_string.h"

class TCopyFiles : public QDialog, public CopyWindow {
  Q_OBJECT

 public:
  // The window is placed inside mainWindow's lower right corner.
  explicit TCopyFiles(QWidget* mainWindow);

  Gauge& ThisDisk() override { return *Gauge1; }
  Gauge& Installation() override { return *Gauge2; }
  void ShowFiles(const ShortString& source, const ShortString& destination) override;
  void Show() override { show(); }

  QLabel* Label1;  // "Source:"
  QLabel* Label3;  // the source file
  QLabel* Label2;  // "Destination:"
  QLabel* Label4;  // the target file
  QLabel* Label5;  // "This Disk:"
  TGauge* Gauge1;
  QLabel* Label6;  // "Installation:"
  TGauge* Gauge2;
  QPushButton* Cancel;

 public slots:
  void FormCreate();
  void CancelClick();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowPendingFiles();

  QWidget* mainWindow_;
  // The names ShowFiles gave last, while the labels wait for the next look
  // at the window messages.
  ShortString pendingSource_;
  ShortString pendingDestination_;
  bool filesPending_ = false;
};
