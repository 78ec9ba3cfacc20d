// The launcher's main window, "QEL StartDeck": the module table as a check
// list, a tool bar and menus to start the highlighted row or every checked
// row one after another with a pause, to abort such a run, and the
// countdown that starts them by itself at start-up when asked to.
//
// Waits (the pauses, the countdown) dispatch window messages, so handlers
// run nested inside them: the user can abort, highlight rows, open menus.
// A close request during the countdown is refused; one during a run is held
// back until the outermost run has ended, so that the table stays as the
// run found it, and is carried out then.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>

#include <vector>

#include "launcher/check_list_box.h"
#include "launcher/launch_settings.h"
#include "launcher/module_table.h"
#include "platform/short_string.h"

class TLaunchForm : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kHelpContext = 380;

  // Runs the discovery with the launcher's parameters.
  explicit TLaunchForm(const std::vector<ShortString>& parameters, QWidget* parent = nullptr);

  ModuleTable& Table() { return table_; }
  LaunchSettings& Settings() { return settings_; }
  int CountdownStep() const { return countdownStep_; }
  bool AbortRequested() const { return abortRequested_; }
  // The highlighted row, -1 when none is.
  int HighlightedRow() const;

  QWidget* Panel1;
  QToolButton* PropBtn;
  QToolButton* StartBtn;
  QToolButton* StopBtn;
  TCheckListBox* CheckListBox1;
  QStatusBar* StatusBar1;
  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* LaunchSelected1;
  QAction* StartAllChecked1;
  QAction* StopProcess1;
  QAction* N2;
  QAction* Preferences1;
  QAction* N1;
  QAction* Exit1;
  QMenu* Edit1;
  QAction* Properties1;
  QMenu* Help1;
  QAction* HelpContents1;
  QAction* N3;
  QAction* About1;

 public slots:
  void FormCreate();
  void FormActivate();
  void CheckListBox1Click();
  void StartBtnClick();
  void StartAllChecked1Click();
  void StopBtnClick();
  void PropBtnClick();
  void Preferences1Click();
  void Exit1Click();
  void HelpContents1Click();
  void About1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void MakeMenus();
  void MakeToolBar();
  void FillCheckList();
  void SetStopEnabled(bool enabled);
  // The run of every checked row; a close asked for meanwhile is carried
  // out when the outermost run has ended.
  void RunAllChecked();
  void CloseIfHeldBack();
  // Steps after every start: back in InstallDir, the window on top.
  void AfterStart();
  void Highlight(int row);
  void BringToTop();

  std::vector<ShortString> parameters_;
  ModuleTable table_;
  LaunchSettings settings_;
  bool abortRequested_ = false;
  int countdownStep_ = -1;
  int runDepth_ = 0;           // runs in progress, nested ones counted
  bool closeHeldBack_ = false;  // a close was asked for during a run
  bool activated_ = false;
};
