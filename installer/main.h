// The installer's main window: a red gradient with the title, where the
// features of the product are shown while the disks are copied. Its first
// timer tick after it shows runs the installation (installation_run.h):
// the wizard, the copy window, the disk prompts and the completion message
// are its windows.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

#include "installer/backdrop.h"
#include "installer/copy_fil.h"
#include "installer/inputdlg.h"
#include "installer/installation_ui.h"

class TInstallation : public QWidget, public InstallationUi {
  Q_OBJECT

 public:
  static constexpr int kFeatureSlots = 6;

  TInstallation();
  ~TInstallation() override;

  // InstallationUi: the run's windows.
  bool RunWizard() override;
  CopyWindow& CreateCopyWindow() override;
  void ReleaseCopyWindow() override;
  void ShowDiskFeatures(int disk) override;
  void HideFeatureText() override;
  InputDialog& DiskPrompt() override { return *InputDlg1; }
  void Pause(std::uint16_t seconds) override;
  void FocusMainWindow() override;

  // The copy window while the run has one.
  TCopyFiles* CopyFiles() const { return copyFiles_.get(); }

  TGradientBackdrop* Backdrop1;
  QLabel* TitleShadow;
  QLabel* Title;
  // The feature-text slots from the top: each a white label over a grey
  // shadow 2 pixels right of and below it.
  std::array<QLabel*, kFeatureSlots> Shadows;
  std::array<QLabel*, kFeatureSlots> Labels;
  QTimer* Timer1;
  TInputDlg* InputDlg1;

 public slots:
  void FormShow();
  void FormActivate();
  // Shows the lines of text (each ended by a carriage return) in the slots
  // from the top; the other slots are hidden.
  void ShowFeatureText(const ShortString& text);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void EndProgram(int exitStatus);
  // The outer size of 640 x 480, frame included, centred.
  void PlaceWindow();

  bool firstRun_ = false;
  bool running_ = false;
  int exitStatus_ = 0;  // the program's, once the run has ended
  std::unique_ptr<TCopyFiles> copyFiles_;
};
