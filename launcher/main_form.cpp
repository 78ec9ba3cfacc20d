#include "launcher/main_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QVBoxLayout>

#include <string>

#include "common/file_utilities.h"
#include "common/gemevar.h"
#include "common/help_topic.h"
#include "common/time_helpers.h"
#include "launcher/about.h"
#include "launcher/form_helpers.h"
#include "launcher/module_start.h"
#include "launcher/pref.h"
#include "launcher/prop1.h"
#include "launcher/speed_button_images.h"
#include "platform/io_error.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_forms.h"
#include "platform/qt/qt_text.h"
#include "platform/ui_services.h"

namespace {

// The designed place and client size, kept where XYWH does not say otherwise.
constexpr int kDesignedLeft = 200;
constexpr int kDesignedTop = 120;
constexpr int kDesignedWidth = 320;
constexpr int kDesignedHeight = 260;
constexpr int kRowHeight = 16;
constexpr int kCountdownSteps = 6;

QAction* MenuItem(QMenu* menu, const char* name, const char* caption) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(name);
  return item;
}

QAction* Separator(QMenu* menu, const char* name) {
  QAction* item = menu->addSeparator();
  item->setObjectName(name);
  return item;
}

constexpr int kPanelHeight = 29;

QToolButton* SpeedButton(QWidget* panel, const char* hint, const QIcon& image) {
  auto* button = new QToolButton(panel);
  button->setToolTip(hint);
  button->setIcon(image);
  button->setAutoRaise(true);
  button->setEnabled(false);
  return button;
}

}  // namespace

TLaunchForm::TLaunchForm(const std::vector<ShortString>& parameters, QWidget* parent)
    : QMainWindow(parent), parameters_(parameters) {
  setObjectName("LaunchForm");
  setWindowTitle("QEL StartDeck");
  setAttribute(Qt::WA_AlwaysShowToolTips);  // hints are shown
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  MakeToolBar();
  column->addWidget(Panel1);
  CheckListBox1 = new TCheckListBox(client);
  CheckListBox1->setObjectName("CheckListBox1");
  CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  CheckListBox1->setUniformItemSizes(true);
  QPalette buttonFace = CheckListBox1->palette();
  buttonFace.setColor(QPalette::Base, buttonFace.color(QPalette::Button));
  CheckListBox1->setPalette(buttonFace);
  column->addWidget(CheckListBox1, 1);
  setCentralWidget(client);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  setStatusBar(StatusBar1);
  MakeMenus();
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);

  connect(CheckListBox1, &QListWidget::itemSelectionChanged, this, &TLaunchForm::CheckListBox1Click);
  connect(CheckListBox1, &QListWidget::itemDoubleClicked, this, &TLaunchForm::StartBtnClick);
  connect(PropBtn, &QToolButton::clicked, this, &TLaunchForm::PropBtnClick);
  connect(StartBtn, &QToolButton::clicked, this, &TLaunchForm::StartBtnClick);
  connect(StopBtn, &QToolButton::clicked, this, &TLaunchForm::StopBtnClick);
  FormCreate();
}

void TLaunchForm::MakeToolBar() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(kPanelHeight);
  PropBtn = SpeedButton(Panel1, "Properties", PropertiesImage());
  StartBtn = SpeedButton(Panel1, "Launch Selected File", LaunchImage());
  StopBtn = SpeedButton(Panel1, "Abort", AbortImage());
  plat::PlaceControls({
      {PropBtn, "PropBtn", {2, 2, 25, 25}},
      {StartBtn, "StartBtn", {28, 2, 25, 25}},
      {StopBtn, "StopBtn", {54, 2, 25, 25}},
  });
}

void TLaunchForm::MakeMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  File1 = MainMenu1->addMenu("&File");
  File1->setObjectName("File1");
  LaunchSelected1 = MenuItem(File1, "LaunchSelected1", "&Launch Only Highlighted");
  StartAllChecked1 = MenuItem(File1, "StartAllChecked1", "Launch All &Checked");
  StopProcess1 = MenuItem(File1, "StopProcess1", "&Abort");
  StopProcess1->setEnabled(false);
  N2 = Separator(File1, "N2");
  Preferences1 = MenuItem(File1, "Preferences1", "&Preferences...");
  N1 = Separator(File1, "N1");
  Exit1 = MenuItem(File1, "Exit1", "&Exit");
  Edit1 = MainMenu1->addMenu("&Edit");
  Edit1->setObjectName("Edit1");
  Properties1 = MenuItem(Edit1, "Properties1", "&Properties...");
  Help1 = MainMenu1->addMenu("&Help");
  Help1->setObjectName("Help1");
  HelpContents1 = MenuItem(Help1, "HelpContents1", "&Help Contents");
  N3 = Separator(Help1, "N3");
  About1 = MenuItem(Help1, "About1", "&About...");

  connect(LaunchSelected1, &QAction::triggered, this, &TLaunchForm::StartBtnClick);
  connect(StartAllChecked1, &QAction::triggered, this, &TLaunchForm::StartAllChecked1Click);
  connect(StopProcess1, &QAction::triggered, this, &TLaunchForm::StopBtnClick);
  connect(Preferences1, &QAction::triggered, this, &TLaunchForm::Preferences1Click);
  connect(Exit1, &QAction::triggered, this, &TLaunchForm::Exit1Click);
  connect(Properties1, &QAction::triggered, this, &TLaunchForm::PropBtnClick);
  connect(HelpContents1, &QAction::triggered, this, &TLaunchForm::HelpContents1Click);
  connect(About1, &QAction::triggered, this, &TLaunchForm::About1Click);
}

// The order matters: the parameters set InstallDir and IniName, and RecognizeInstallation may
// replace IniName by a connector's file, before any setting is read from the INI file. The table
// must exist before the list is filled from it.
void TLaunchForm::FormCreate() {
  TakeStartupParameters(parameters_);
  ChangeDir(InstallDir);
  const ModuleFamilies families = RecognizeInstallation();
  if (const std::optional<WindowPlacement> placement = ReadWindowPlacement()) {
    move(placement->left, placement->top);
    resize(placement->width, placement->height);
  }
  ReadStartDelay(settings_);
  table_ = BuildModuleTable(families);
  FillCheckList();
  ReadAutoLaunch(settings_);
  // Nothing is highlighted yet, so this turns off the menu items that, unlike the tool buttons,
  // were created enabled.
  CheckListBox1Click();
}

void TLaunchForm::FillCheckList() {
  for (const ModuleEntry& entry : table_) {
    auto* item = new QListWidgetItem(plat::QtTextOfAnsi(entry.Caption), CheckListBox1);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(StartsChecked(entry) ? Qt::Checked : Qt::Unchecked);
    item->setSizeHint(QSize(0, kRowHeight));
  }
}

int TLaunchForm::HighlightedRow() const {
  const QList<QListWidgetItem*> selected = CheckListBox1->selectedItems();
  return selected.empty() ? -1 : CheckListBox1->row(selected.front());
}

void TLaunchForm::CheckListBox1Click() {
  const bool highlighted = HighlightedRow() >= 0;
  PropBtn->setEnabled(highlighted);
  Properties1->setEnabled(highlighted);
  StartBtn->setEnabled(highlighted);
  LaunchSelected1->setEnabled(highlighted);
}

void TLaunchForm::SetStopEnabled(bool enabled) {
  StopBtn->setEnabled(enabled);
  StopProcess1->setEnabled(enabled);
}

void TLaunchForm::BringToTop() {
  // A window nobody sees has no place to move to; asking the offscreen
  // platform only puts its complaint on standard error, where unattended
  // runs keep their boxes.
  if (QGuiApplication::platformName() == "offscreen") return;
  raise();
  activateWindow();
}

void TLaunchForm::AfterStart() {
  // A program start must not leave the launcher anywhere but in InstallDir.
  plat::CheckIo(ChangeDir(InstallDir), "ChangeDir(" + InstallDir.str() + ")");
  BringToTop();
}

void TLaunchForm::StartBtnClick() {
  CheckListBox1Click();
  const int row = HighlightedRow();
  if (row < 0) return;
  const ModuleEntry& entry = table_[static_cast<std::size_t>(row)];
  if (StartModule(entry) != 0)
    plat::ShowMessageBox("QEL StartDeck could not start\r" + entry.Program, "Error", plat::MB_ICONWARNING);
  AfterStart();
}

void TLaunchForm::StartAllChecked1Click() {
  RunAllChecked();
  CloseIfHeldBack();
}

// Goes down the list once and starts the rows that are checked when their turn comes, so a tick
// changed during an earlier pause still counts. A held-back close is left to the callers.
void TLaunchForm::RunAllChecked() {
  StatusBar1->showMessage(QString("Starting Applications (%1 Sec Delay)...").arg(settings_.StartDelay));
  SetStopEnabled(true);
  // Drops an abort left from before, which would otherwise end the run at its first checked row.
  abortRequested_ = false;
  // Whatever ends the run, the window is idle again afterwards.
  struct RunEnd {
    TLaunchForm* form;
    int remembered;
    // A destructor does the clean-up, so it also runs when AfterStart raises an I/O error. It puts
    // back the highlight that the run moved from row to row; remembered is -1 when there was none.
    ~RunEnd() {
      form->Highlight(remembered);
      form->abortRequested_ = false;
      form->SetStopEnabled(false);
      form->BringToTop();
      form->StatusBar1->clearMessage();
      --form->runDepth_;
    }
  } end{this, HighlightedRow()};
  // A run started from a menu during another run's pause raises this to 2, and a close stays held
  // back until it is 0 again.
  ++runDepth_;
  for (int row = 0; row < CheckListBox1->count(); ++row) {
    if (CheckListBox1->item(row)->checkState() != Qt::Checked) continue;
    Highlight(row);
    // Lets the window show the new highlight and delivers a pending click on Abort, so the test
    // below sees it before the module is started.
    plat::DispatchAllMessages();
    if (abortRequested_) break;
    StartModule(table_[static_cast<std::size_t>(row)]);  // a run passes over a module that does not start
    AfterStart();
    WaitSeconds(static_cast<std::uint16_t>(settings_.StartDelay));
  }
}

// -1: nothing highlighted, and no row current either.
void TLaunchForm::Highlight(int row) { CheckListBox1->setCurrentRow(row); }

// Does nothing inside a nested run, where the outer one still needs the window. The flag is
// cleared before closing, so one request leads to one close.
void TLaunchForm::CloseIfHeldBack() {
  if (runDepth_ > 0 || !closeHeldBack_) return;
  closeHeldBack_ = false;
  close();
}

void TLaunchForm::StopBtnClick() {
  // Just sets the flag: the loops look at it after their next wait or dispatch, and a module
  // already started keeps running.
  abortRequested_ = true;
  SetStopEnabled(false);
}

// Does its work once, at the first showing. With AutoLaunch on, it counts down, starts the checked
// rows unless aborted, and then either ends the program or returns the window to normal use.
void TLaunchForm::FormActivate() {
  if (activated_) return;
  // Set before the countdown dispatches messages, so a second queued call returns at the test
  // above.
  activated_ = true;
  if (!settings_.AutoLaunch) return;
  SetStopEnabled(true);
  bool aborted = false;
  // Steps 1 to 6 show 5, 4, 3, 2, 1 and 0 seconds, with a wait of one second after each. While
  // countdownStep_ is not -1, closeEvent refuses to close.
  for (countdownStep_ = 1; countdownStep_ <= kCountdownSteps; ++countdownStep_) {
    StatusBar1->showMessage(QString("Launch Modules in %1 Seconds.").arg(kCountdownSteps - countdownStep_));
    plat::Beep();
    plat::DispatchAllMessages();
    WaitSeconds(1);
    if (abortRequested_) {
      StatusBar1->clearMessage();
      aborted = true;
      break;
    }
  }
  StatusBar1->clearMessage();
  // Also reached after an abort, where the loop was left with the step still set; without this the
  // window could not be closed.
  countdownStep_ = -1;
  plat::DispatchAllMessages();
  if (!aborted) {
    RunAllChecked();
    if (settings_.TerminateAfterLaunch) {
      // At once: the closing step does not run, nothing is saved.
      if (plat::GuiApplication* app = plat::GuiApplication::Instance()) app->Terminate(0);
      return;
    }
  }
  SetStopEnabled(false);
  abortRequested_ = false;
  CloseIfHeldBack();
}

void TLaunchForm::PropBtnClick() {
  const int row = HighlightedRow();
  if (row < 0) return;
  {
    TProperties dialog(this, table_);
    // ShowEntry gets a number counted from 1, so row 0 is passed as 1.
    dialog.ShowEntry(row + 1);
  }
  CheckListBox1Click();
}

void TLaunchForm::Preferences1Click() {
  TPreferences dialog(this, settings_);
  dialog.exec();
}

void TLaunchForm::Exit1Click() { close(); }

void TLaunchForm::HelpContents1Click() { ShowHelpTopic(kHelpContext); }

void TLaunchForm::About1Click() {
  TAboutBox box(this);
  box.exec();
}

void TLaunchForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The form library activates the main form when it first shows; a window
  // manager may give the window focus late or never, so the first showing
  // is the moment, taken once the window is up.
  if (!activated_) QMetaObject::invokeMethod(this, &TLaunchForm::FormActivate, Qt::QueuedConnection);
}

void TLaunchForm::closeEvent(QCloseEvent* event) {
  // A close during the countdown is dropped, not remembered: the user has to abort first or ask
  // again later.
  if (countdownStep_ != -1) {
    event->ignore();
    return;
  }
  if (runDepth_ > 0) {
    closeHeldBack_ = true;
    event->ignore();
    return;
  }
  std::vector<bool> checked;
  for (int row = 0; row < CheckListBox1->count(); ++row)
    checked.push_back(CheckListBox1->item(row)->checkState() == Qt::Checked);
  // x() and y() include the window frame while width() and height() do not, which matches move()
  // and resize() in FormCreate, so the saved numbers can be used there as they are.
  SaveClosingState({x(), y(), width(), height()}, table_, checked);
  event->accept();
}

void TLaunchForm::keyPressEvent(QKeyEvent* event) {
  if (!OpenHelpOnF1(*event, kHelpContext)) QMainWindow::keyPressEvent(event);
}
