// The launcher's windows on the offscreen platform: the main window over a
// small installation whose modules are stand-in scripts, really started; the
// dialogs as a person uses them; and what each leaves in the INI file. The
// pauses and the countdown run on a manual clock that a wait moves on, so
// that seconds pass at once and a person's click lands at a chosen moment.
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/gemevar.h"
#include "common/gui/inpdir.h"
#include "launcher/about.h"
#include "launcher/main_form.h"
#include "launcher/pref.h"
#include "launcher/prop1.h"
#include "platform/file_services.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_pump.h"
#include "tests/launcher/standin_modules.h"
#include "tests/support/await_lines.h"
#include "tests/support/dos_tree.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screenshot.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_ui.h"

using launcher_testing::ModuleStart;
using launcher_testing::StandInModules;
using testing_support::DosTree;
using testing_support::ManualClock;
using testing_support::SaveScreenshot;
using testing_support::ScriptedMessageBoxes;
using testing_support::ScopedEnv;
using testing_support::ScriptedUi;

namespace {

// The Qt pump on a manual clock: a wait moves the clock on by the time it
// would have waited and takes the pending events without sleeping; onWait
// runs at each wait, as a person acting while the launcher waits.
class FastPump : public plat::QtPump {
 public:
  // The current pump is saved in the initialiser list, before SetPump() replaces it. The
  // destructor puts it back, so the fast clock lasts exactly as long as the object's scope.
  FastPump() : saved_(&plat::GetPump()) { plat::SetPump(this); }
  ~FastPump() override { plat::SetPump(saved_); }
  void WaitForMessage(std::uint32_t maxMs) override {
    // One wait moves the clock by at most kPollIntervalMs, however long the caller would wait. A
    // pause of several seconds thus takes many waits, and onWait gets many moments at which to
    // act.
    clock.Advance(std::min(maxMs, plat::kPollIntervalMs));
    DispatchAll();
    // Called after the clock has moved and the pending events are done, so a hook sees the state a
    // person would see at that time. What it clicks is found by the launcher when this wait
    // returns.
    if (onWait) onWait();
  }
  ManualClock clock{2024, 5, 6, 8, 0, 0};
  std::function<void()> onWait;

 private:
  plat::MessagePump* saved_;
};

// What a person does with a modal dialog once it shows; a dialog left up
// (a failed expectation) is closed so that the test goes on.
template <typename Dialog>
void WhenShown(const std::function<void(Dialog&)>& user) {
  // Queued before the dialog is opened: the zero timer fires inside the dialog's own event loop,
  // while the call that opened it is still blocked. The actions are copied, because this function
  // has returned by then.
  QTimer::singleShot(0, [user] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "the dialog is not shown";
    // The actions may close and destroy the dialog. QPointer turns null in that case, so the check
    // below does not touch a dead object.
    const QPointer<Dialog> shown(dialog);
    user(*dialog);
    if (shown != nullptr && shown->isVisible()) {
      ADD_FAILURE() << "the dialog is still up";
      // Without this the blocked call that opened the dialog would not return, and the test would
      // hang instead of failing.
      shown->reject();
    }
  });
}

std::vector<std::string> Programs(const std::vector<ModuleStart>& starts) {
  std::vector<std::string> programs;
  for (const ModuleStart& start : starts) programs.push_back(start.program);
  return programs;
}

// The programs of starts that the fast pump let follow each other at once:
// they run side by side and may record themselves in either order, so only
// which were started can be told from them (the launcher's own order shows
// in the rows it highlights).
std::vector<std::string> SortedPrograms(const std::vector<ModuleStart>& starts) {
  std::vector<std::string> programs = Programs(starts);
  // The expected lists have to be in sorted order too: QEL32.EXE comes before QEL3CVIM.EXE because
  // the digit 2 sorts before the letter C.
  std::sort(programs.begin(), programs.end());
  return programs;
}

class LaunchForm : public ::testing::Test {
 protected:
  // The installation C:\QEL3, its INI file given, started in its directory.
  std::unique_ptr<TLaunchForm> Open(const char* iniName, const std::string& ini,
                                    const std::vector<ShortString>& parameters = {}) {
    // The INI file and the current directory are set up before the form is constructed. The
    // constructor is handed the parameters alone, neither the file's name nor a directory. Which
    // INI name is used decides the kind of installation and so the rows.
    tree.Write(std::string("QEL3/") + iniName, ini);
    EXPECT_EQ(plat::Win32().ChangeDirectory("C:\\QEL3"), 0);
    return std::make_unique<TLaunchForm>(parameters);
  }

  static int Row(TLaunchForm& form, const char* caption) {
    const QList<QListWidgetItem*> items = form.CheckListBox1->findItems(caption, Qt::MatchExactly);
    // Gives -1 for a caption that is not in the list, which as a current row means that nothing is
    // highlighted.
    return items.empty() ? -1 : form.CheckListBox1->row(items.front());
  }
  static void SetChecked(TLaunchForm& form, const char* caption, bool checked) {
    // The caption must name an existing row, since item(-1) is null.
    form.CheckListBox1->item(Row(form, caption))->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }

  DosTree tree;
  // Declared after the tree because it is built on it.
  StandInModules modules{tree};
  ScriptedMessageBoxes boxes;
};

}  // namespace

TEST_F(LaunchForm, TheMainWindowIsAsDesigned) {
  modules.Put("QEL3/QEL32.EXE");
  // XYWH holds left, top, width and height, so 10,20,300,400 must come back as the window's
  // geometry. The NotChecked line names a row by its caption.
  auto form = Open("QEL3.INI", "[Launch]\r\nXYWH=10,20,300,400\r\nNotChecked=QEL Paging\r\n");
  EXPECT_EQ(form->windowTitle(), "QEL StartDeck");
  EXPECT_EQ(form->geometry(), QRect(10, 20, 300, 400));
  struct Item {
    const char* name;
    const char* caption;
    // The state before a row is highlighted and while no run is on: commands for a highlighted row
    // and the abort are disabled, the rest enabled.
    bool enabled;
  } items[] = {
      {"LaunchSelected1", "&Launch Only Highlighted", false}, {"StartAllChecked1", "Launch All &Checked", true},
      {"StopProcess1", "&Abort", false},                      {"Preferences1", "&Preferences...", true},
      {"Exit1", "&Exit", true},                               {"Properties1", "&Properties...", false},
      {"HelpContents1", "&Help Contents", true},              {"About1", "&About...", true},
  };
  for (const Item& item : items) {
    auto* action = form->findChild<QAction*>(item.name);
    ASSERT_NE(action, nullptr) << item.name;
    EXPECT_EQ(action->text().toStdString(), item.caption);
    EXPECT_EQ(action->isEnabled(), item.enabled) << item.name;
  }
  for (const char* separator : {"N1", "N2", "N3"}) EXPECT_TRUE(form->findChild<QAction*>(separator)->isSeparator());
  const std::pair<const char*, const char*> menus[] = {{"File1", "&File"}, {"Edit1", "&Edit"}, {"Help1", "&Help"}};
  for (const auto& [name, caption] : menus) EXPECT_EQ(form->findChild<QMenu*>(name)->title(), caption);
  const std::pair<const char*, const char*> buttons[] = {
      {"PropBtn", "Properties"}, {"StartBtn", "Launch Selected File"}, {"StopBtn", "Abort"}};
  for (const auto& [name, hint] : buttons) {
    auto* button = form->findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->toolTip(), hint);
    EXPECT_FALSE(button->isEnabled()) << name;
    EXPECT_EQ(button->parent(), form->findChild<QWidget*>("Panel1"));
  }
  for (const char* name : {"CheckListBox1", "StatusBar1", "MainMenu1"}) EXPECT_NE(form->findChild<QWidget*>(name), nullptr);

  // Six rows are listed although the program of just one was put in place, so a missing program
  // does not take its row away.
  std::vector<std::pair<std::string, bool>> rows;
  for (int i = 0; i < form->CheckListBox1->count(); ++i)
    rows.emplace_back(form->CheckListBox1->item(i)->text().toStdString(),
                      form->CheckListBox1->item(i)->checkState() == Qt::Checked);
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, bool>>{{"QEL Engine", true},
                                                             {"QEL cc:Mail VIM", true},
                                                             {"QEL Lotus Notes", true},
                                                             {"QEL MS API", true},
                                                             {"QEL Paging", false},
                                                             {"QEL MCI Mail", true}}));
  EXPECT_EQ(form->CheckListBox1->visualItemRect(form->CheckListBox1->item(0)).height(), 16);
  form->show();
  // Highlighting a row is what enables the Properties and launch buttons and the menu command.
  form->CheckListBox1->setCurrentRow(1);
  for (QWidget* enabled : std::initializer_list<QWidget*>{form->PropBtn, form->StartBtn}) EXPECT_TRUE(enabled->isEnabled());
  EXPECT_TRUE(form->Properties1->isEnabled());
  EXPECT_FALSE(SaveScreenshot(*form, "launch_main_window").empty());

  // From here on help requests are recorded as context numbers. The menu command and F1 must both
  // ask for 380.
  ScriptedUi ui;
  tree.Write("QEL3/QEL3.HLP", "");
  plat::GuiApplication::Instance()->SetHelpFile("QEL3.HLP");  // as the program sets it
  form->HelpContents1->trigger();
  QTest::keyClick(form.get(), Qt::Key_F1);
  EXPECT_EQ(ui.helpContexts, (std::vector<int>{380, 380}));
}

// How a speed button's image looks in a mode: the share of its pixels that
// show colour, and its average opacity.
struct ImageLook {
  double coloured;
  double opacity;
};
ImageLook LookOf(const QIcon& icon, QIcon::Mode mode) {
  // A fixed format and size make the pixel values comparable between the two modes.
  const QImage image = icon.pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
  int coloured = 0, pixels = 0;
  double opacity = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Fully transparent pixels are background. Leaving them out makes both figures describe the
      // drawn part, whatever its size.
      if (c.alpha() == 0) continue;
      ++pixels;
      opacity += c.alphaF();
      // Saturation runs from 0 for pure grey to 255, so a faint tint at or below 60 does not count
      // as colour.
      if (c.hsvSaturation() > 60) ++coloured;
    }
  // An image with no visible pixel gives 0 for both values instead of a division by zero. With 100
  // visible pixels of which 30 are coloured, the share is 0.3.
  return {pixels ? double(coloured) / pixels : 0, pixels ? opacity / pixels : 0};
}

TEST_F(LaunchForm, AtStartNoRowLooksHighlightedAndDisabledButtonsLookDisabled) {
  modules.Put("QEL3/QEL32.EXE");
  auto form = Open("QEL3.INI", "");
  form->show();
  // A widget has the keyboard focus only while its window is active, so the window is activated
  // before the list is given the focus and the pending events are run.
  QApplication::setActiveWindow(form.get());
  form->CheckListBox1->setFocus();
  plat::DispatchAllMessages();
  // The list has the focus, and no row is current while none is highlighted:
  // the current row's frame would mark a row the disabled commands do not see.
  EXPECT_TRUE(form->CheckListBox1->hasFocus());
  EXPECT_EQ(form->HighlightedRow(), -1);
  EXPECT_EQ(form->CheckListBox1->currentItem(), nullptr);
  EXPECT_FALSE(form->PropBtn->isEnabled());
  EXPECT_FALSE(SaveScreenshot(*form, "launch_at_start").empty());
  // The first arrow key highlights the first row, and the commands follow.
  QTest::keyClick(form->CheckListBox1, Qt::Key_Down);
  EXPECT_EQ(form->HighlightedRow(), 0);
  EXPECT_EQ(form->CheckListBox1->currentRow(), 0);
  EXPECT_TRUE(form->PropBtn->isEnabled());
  EXPECT_TRUE(form->LaunchSelected1->isEnabled());
  // A run ends on the row highlighted before it: none, and none current.
  form->CheckListBox1->setCurrentRow(-1);
  {
    // The inner block limits the fast pump to this run; the pump used before is back as soon as
    // the block ends.
    FastPump pump;
    form->StartAllChecked1->trigger();
  }
  EXPECT_EQ(form->HighlightedRow(), -1);
  EXPECT_EQ(form->CheckListBox1->currentItem(), nullptr);

  // A disabled speed button's image is grey and faint, the enabled one coloured.
  for (QToolButton* button : {form->PropBtn, form->StartBtn, form->StopBtn}) {
    const ImageLook enabled = LookOf(button->icon(), QIcon::Normal);
    const ImageLook disabled = LookOf(button->icon(), QIcon::Disabled);
    // More than a fifth of the visible pixels must be coloured in the normal image. The disabled
    // one may have none and must be less than half as opaque.
    EXPECT_GT(enabled.coloured, 0.2) << button->objectName().toStdString();
    EXPECT_EQ(disabled.coloured, 0.0) << button->objectName().toStdString();
    EXPECT_LT(disabled.opacity, enabled.opacity * 0.5) << button->objectName().toStdString();
  }
}

TEST_F(LaunchForm, EveryHelpOpensTheViewerOnThePageOfItsTopic) {
  // The help as an installation holds it, and a viewer that records what it is given.
  std::filesystem::copy(QEL_HELP_DIR, tree.Host("QEL3"), std::filesystem::copy_options::recursive);
  const std::string log = tree.Host("viewer.log");
#ifdef _WIN32
  // The argument is written to a temporary file that is then renamed. The log therefore appears
  // complete, and the waiting test cannot read half a line.
  tree.Write("VIEWER.BAT", "@echo %~1> \"" + log + ".tmp\"\r\n@move /y \"" + log + ".tmp\" \"" + log + "\" > nul\r\n");
  ScopedEnv viewer("QEL_HELP_VIEWER", tree.Host("VIEWER.BAT").c_str());
#else
  // Each argument gets its own line, so a viewer started with more than one would show up as more
  // than one word below.
  tree.Write("viewer.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + log + ".tmp && mv " + log + ".tmp " + log + "\n");
  std::filesystem::permissions(tree.Host("viewer.sh"), std::filesystem::perms::owner_all);
  ScopedEnv viewer("QEL_HELP_VIEWER", tree.Host("viewer.sh").c_str());
#endif
  // The page the viewer was started on, once it is.
  const auto opened = [&log] {
    const std::vector<std::string> words = testing_support::AwaitLines(log);
    // The log is removed after each reading, otherwise the next call would find the previous start
    // and pass on a stale page.
    std::filesystem::remove(log);
    EXPECT_EQ(words.size(), 1u);
    // An expectation does not stop the lambda, so this return keeps words[0] from being read when
    // nothing arrived. The empty string then fails the caller's comparison.
    if (words.size() != 1) return std::string();
    EXPECT_TRUE(std::filesystem::is_regular_file(words[0])) << words[0];
    return words[0];
  };
  const auto page = [this](const char* name) { return tree.Host(std::string("QEL3/HELP/") + name); };

  modules.Put("QEL3/QEL32.EXE");
  auto form = Open("QELCC.INI", "");  // a connector installation: Properties can pick a directory
  plat::GuiApplication::Instance()->SetHelpFile("QEL3.HLP");  // as the program sets it
  form->show();
  QTest::keyClick(form.get(), Qt::Key_F1);
  EXPECT_EQ(opened(), page("380.HTM")) << "F1 in the main window";
  form->HelpContents1->trigger();
  EXPECT_EQ(opened(), page("380.HTM")) << "Help Contents";

  WhenShown<TPreferences>([&](TPreferences& dialog) {
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(opened(), page("382.HTM")) << "F1 in Preferences";
    // Help closes this dialog, so the page it opened is checked after the command has returned. In
    // Properties the dialog stays up, and the check can be made inside it.
    dialog.Help->click();
  });
  form->Preferences1->trigger();
  EXPECT_EQ(opened(), page("382.HTM")) << "the Help button of Preferences";

  form->CheckListBox1->setCurrentRow(Row(*form, "QEL cc:Mail VIM"));
  WhenShown<TProperties>([&](TProperties& dialog) {
    dialog.Help->click();
    EXPECT_EQ(opened(), page("384.HTM")) << "the Help button of Properties";
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(opened(), page("384.HTM")) << "F1 in Properties";
    // Queued while Properties is still open: the click on Button3 below starts the picker's event
    // loop, and these actions run inside it.
    WhenShown<TInpDirectory>([&](TInpDirectory& picker) {
      QTest::keyClick(&picker, Qt::Key_F1);
      EXPECT_EQ(opened(), page("INDEX.HTM")) << "F1 in the directory picker: the contents";
      picker.Cancel->click();
    });
    dialog.Button3->click();
    dialog.Cancel->click();
  });
  form->Properties1->trigger();
  // The application object outlives this test, so its help file is cleared again.
  plat::GuiApplication::Instance()->SetHelpFile("");
}

TEST_F(LaunchForm, ASingleLaunchStartsTheHighlightedRowCheckedOrNot) {
  modules.Put("QEL3/QEL32.EXE");
  modules.Put("QEL3/QEL3CVIM.EXE");
  tree.MakeDir("QEL3/CC");
  // The engine row is unchecked on purpose: a single launch goes by the highlight and ignores the
  // check mark.
  auto form = Open("QEL3.INI", "[Launch]\r\nNotChecked=QEL Engine\r\n[ccMail]\r\nPrg=C:\\QEL3\\CC\r\n");
  form->show();
  // A double click on the unchecked engine row.
  const QRect engine = form->CheckListBox1->visualItemRect(form->CheckListBox1->item(Row(*form, "QEL Engine")));
  // A single click goes before the double click, as it does with a real mouse. The rectangle of a
  // row is in viewport coordinates, so the events are sent to the viewport.
  QTest::mouseClick(form->CheckListBox1->viewport(), Qt::LeftButton, {}, engine.center());
  QTest::mouseDClick(form->CheckListBox1->viewport(), Qt::LeftButton, {}, engine.center());
  // Waiting for the first start to be recorded before launching the second fixes their order in
  // the log, so the list below can be compared unsorted.
  ASSERT_EQ(modules.Starts(1).size(), 1u);
  form->CheckListBox1->setCurrentRow(Row(*form, "QEL cc:Mail VIM"));
  form->StartBtn->click();
  const std::vector<ModuleStart> starts = modules.Starts(2);
  ASSERT_EQ(Programs(starts), (std::vector<std::string>{"QEL32.EXE", "QEL3CVIM.EXE"}));
  EXPECT_EQ(starts[0].workDir, tree.Host("QEL3"));
  EXPECT_EQ(starts[0].arguments, std::vector<std::string>());
  // The working directory comes from the Prg entry of the row's own section. This module also gets
  // the installation directory as an argument, while the engine is started with none.
  EXPECT_EQ(starts[1].workDir, tree.Host("QEL3/CC"));
  EXPECT_EQ(starts[1].arguments, std::vector<std::string>{"C:\\QEL3"});
  ShortString current;
  plat::Win32().GetCurrentDirectory(0, current);
  // The module was started in another directory, yet the launcher's own current directory must be
  // the installation again afterwards.
  EXPECT_EQ(current, "C:\\QEL3");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LaunchForm, AMissingProgramIsReportedForASingleLaunchAndPassedOverInARun) {
  modules.Put("QEL3/QEL32.EXE");
  // The Paging module missing, or a Windows program where there is no Wine.
  for (const bool windowsProgram : {false, true}) {
    const testing_support::ScopedEnv wine("QEL_WINE", "/nonexistent/wine");
    // The length is given because the fourth byte is zero and would otherwise be left out.
    if (windowsProgram) tree.Write("QEL3/QEL3PAGE.EXE", std::string("MZ\x90\0", 4));
    // Start records of the first round would be counted in the second.
    std::filesystem::remove(tree.Host("started.log"));
    boxes.boxes.clear();
    // Four rows are unchecked, which leaves the engine and the Paging row for the run. Its pause
    // is one second.
    auto form = Open("QEL3.INI",
                     "[Launch]\r\nWaitInt=1\r\nNotChecked=QEL cc:Mail VIM\r\nNotChecked=QEL Lotus Notes\r\n"
                     "NotChecked=QEL MS API\r\nNotChecked=QEL MCI Mail\r\n");
    form->CheckListBox1->setCurrentRow(Row(*form, "QEL Paging"));
    form->StartBtn->click();
    ASSERT_EQ(boxes.boxes.size(), 1u) << windowsProgram;
    EXPECT_EQ(boxes.boxes[0].text, "QEL StartDeck could not start\rC:\\QEL3\\QEL3PAGE.EXE");
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(boxes.boxes[0].style, plat::MB_ICONWARNING);

    // Installed after the single launch, so its clock starts at zero for the run alone.
    FastPump pump;
    form->StartAllChecked1->trigger();
    // The count is still 1, the box of the single launch: the run adds none for the same missing
    // program.
    EXPECT_EQ(boxes.boxes.size(), 1u) << windowsProgram;
    EXPECT_EQ(Programs(modules.Starts(1)), std::vector<std::string>{"QEL32.EXE"}) << windowsProgram;
    // Two rows with a pause of one second after each make 2 x 1000 ms. Had the failed start been
    // skipped without its pause, the clock would show about half of that.
    EXPECT_GE(pump.clock.elapsedMs(), 2000u);  // the pause follows the failed start too
  }
}

TEST_F(LaunchForm, ARunStartsTheCheckedRowsAPauseApartAndAnAbortStopsItBeforeTheNext) {
  for (const char* program : {"QEL32.EXE", "QEL3CVIM.EXE", "QEL3PAGE.EXE", "QEL3MCI.EXE"})
    modules.Put(std::string("QEL3/") + program);
  const std::string ini = "[Launch]\r\nNotChecked=QEL Lotus Notes\r\nNotChecked=QEL MS API\r\nNotChecked=QEL MCI Mail\r\n";
  // The default pause is five seconds and follows the last start too, so three starts take 15000
  // ms. An abort two seconds into the second pause still gives 10000 ms: it prevents the next
  // start but does not cut the current pause short.
  struct Case {
    const char* what;
    bool abortInSecondPause;
    std::vector<std::string> started;
    std::uint64_t leastMs;  // the run's length on the clock
  } cases[] = {
      {"a whole run", false, {"QEL32.EXE", "QEL3CVIM.EXE", "QEL3PAGE.EXE"}, 15000},
      {"an abort during the second pause", true, {"QEL32.EXE", "QEL3CVIM.EXE"}, 10000},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(tree.Host("started.log"));
    auto form = Open("QEL3.INI", ini);
    // This row is not part of the run. Highlighting it beforehand shows that the run moves the
    // highlight and then puts it back.
    form->CheckListBox1->setCurrentRow(Row(*form, "QEL MCI Mail"));
    FastPump pump;
    // When each row was highlighted for its start, on the clock.
    std::vector<std::pair<int, std::uint64_t>> highlights;
    // Connected after the row above was chosen, so that choice is not recorded as a start.
    QObject::connect(form->CheckListBox1, &QListWidget::currentRowChanged,
                     [&](int row) { highlights.emplace_back(row, pump.clock.elapsedMs()); });
    std::vector<std::string> texts;
    pump.onWait = [&] {
      const std::string text = form->StatusBar1->currentMessage().toStdString();
      // The hook runs at each short wait, so a text is kept only when it differs from the last
      // one. The list then shows the sequence of messages, not how long each stood.
      if (texts.empty() || texts.back() != text) texts.push_back(text);
      // Once the abort is clicked the button goes dead while the pause runs on, so one of the two
      // conditions must hold at each wait.
      EXPECT_TRUE(form->StopBtn->isEnabled() || form->AbortRequested()) << c.what;
      // Two highlights mean that the second row has been started. The click comes more than 2000
      // ms later, well inside the pause, and the check for an enabled button keeps it from being
      // repeated.
      if (c.abortInSecondPause && form->StopBtn->isEnabled() && highlights.size() == 2 &&
          pump.clock.elapsedMs() - highlights[1].second > 2000)
        form->StopBtn->click();
    };
    form->StartAllChecked1->trigger();

    EXPECT_EQ(texts, std::vector<std::string>{"Starting Applications (5 Sec Delay)..."}) << c.what;
    EXPECT_EQ(SortedPrograms(modules.Starts(c.started.size())), c.started) << c.what;
    // At least, not exactly: the return to the row highlighted before the run may be recorded as
    // well. The assertion also guards the indexing below.
    ASSERT_GE(highlights.size(), c.started.size()) << c.what;
    for (std::size_t i = 1; i < c.started.size(); ++i) EXPECT_LT(highlights[i - 1].first, highlights[i].first) << c.what;
    // Neighbouring starts must lie five seconds apart, give or take 100 ms for the steps in which
    // the clock moves.
    for (std::size_t i = 1; i < c.started.size(); ++i)
      EXPECT_NEAR(static_cast<double>(highlights[i].second - highlights[i - 1].second), 5000.0, 100.0) << c.what;
    EXPECT_GE(pump.clock.elapsedMs(), c.leastMs) << c.what;
    EXPECT_LT(pump.clock.elapsedMs(), c.leastMs + 500) << c.what;
    // Whole or aborted, a run must leave no trace: the highlight restored, both abort commands
    // disabled, the request cleared and the status bar empty. A request left standing could affect
    // the next run.
    EXPECT_EQ(form->HighlightedRow(), Row(*form, "QEL MCI Mail")) << c.what;
    EXPECT_FALSE(form->StopBtn->isEnabled()) << c.what;
    EXPECT_FALSE(form->StopProcess1->isEnabled()) << c.what;
    EXPECT_FALSE(form->AbortRequested()) << c.what;
    EXPECT_TRUE(form->StatusBar1->currentMessage().isEmpty()) << c.what;
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(LaunchForm, TheCountdownLaunchesByItselfUnlessAbortedAndHoldsOffAClose) {
  modules.Put("QEL3/QEL32.EXE");
  const std::string ini = "[Launch]\r\nLaunchAll=ON\r\nWaitInt=2\r\n";
  for (const bool abort : {false, true}) {
    std::filesystem::remove(tree.Host("started.log"));
    auto form = Open("QELCC.INI", ini);
    // The pump has to be in place before the form is shown, because the countdown starts with the
    // first activation.
    FastPump pump;
    ScriptedUi ui;
    std::vector<std::string> texts;
    pump.onWait = [&] {
      const std::string text = form->StatusBar1->currentMessage().toStdString();
      if (texts.empty() || texts.back() != text) texts.push_back(text);
      // The text is recorded before this check, so the abort at step 2 still leaves the message
      // for 4 seconds in the list.
      if (form->CountdownStep() == 2) {
        EXPECT_FALSE(form->close());  // refused during the countdown
        if (abort) form->StopBtn->click();
      }
    };
    form->show();
    QCoreApplication::processEvents();  // the first activation
    // The countdown and the run that follows it take place inside the event processing above. When
    // that returns, -1 says that no countdown is on.
    EXPECT_EQ(form->CountdownStep(), -1);
    EXPECT_TRUE(form->isVisible());
    if (abort) {
      EXPECT_EQ(texts, (std::vector<std::string>{"Launch Modules in 5 Seconds.", "Launch Modules in 4 Seconds."}));
      // One beep goes with each countdown message: two up to the abort, six when it runs from 5
      // down to 0. The message about starting applications has none.
      EXPECT_EQ(ui.beeps, 2);
      EXPECT_TRUE(modules.Starts().empty());
    } else {
      EXPECT_EQ(texts, (std::vector<std::string>{"Launch Modules in 5 Seconds.", "Launch Modules in 4 Seconds.",
                                                 "Launch Modules in 3 Seconds.", "Launch Modules in 2 Seconds.",
                                                 "Launch Modules in 1 Seconds.", "Launch Modules in 0 Seconds.",
                                                 "Starting Applications (2 Sec Delay)..."}));
      EXPECT_EQ(ui.beeps, 6);
      EXPECT_EQ(Programs(modules.Starts(1)), std::vector<std::string>{"QEL32.EXE"});
      // Six countdown messages, a second each, and at least one pause of two seconds: 6000 + 2000
      // ms.
      EXPECT_GE(pump.clock.elapsedMs(), 8000u);
    }
    EXPECT_TRUE(form->StatusBar1->currentMessage().isEmpty());
    EXPECT_FALSE(form->StopBtn->isEnabled());
    // Activated again (after a dialog, say), it does not count down again.
    form->FormActivate();
    EXPECT_EQ(modules.Starts().size(), abort ? 0u : 1u);
    // The same call was refused during the countdown; it must succeed now that the launcher is
    // idle.
    EXPECT_TRUE(form->close());
  }
}

TEST_F(LaunchForm, ACloseDuringARunIsCarriedOutWhenTheRunHasEnded) {
  modules.Put("QEL3/QEL32.EXE");
  modules.Put("QEL3/QEL3CVIM.EXE");
  auto form = Open("QELCC.INI", "[Launch]\r\nWaitInt=3\r\n");
  form->show();
  QCoreApplication::processEvents();
  FastPump pump;
  bool asked = false;
  pump.onWait = [&] {
    // The close is asked for once, at the first wait. That it happens at all after the run shows
    // that the refused request was remembered.
    if (asked) return;
    asked = true;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
  };
  form->StartAllChecked1->trigger();
  EXPECT_EQ(SortedPrograms(modules.Starts(2)), (std::vector<std::string>{"QEL32.EXE", "QEL3CVIM.EXE"}));
  EXPECT_FALSE(form->isVisible());
  // The INI file had no XYWH entry, so the line added here is the form's own default placement.
  // All rows are still checked, so no NotChecked line is written.
  EXPECT_EQ(tree.Read("QEL3/QELCC.INI"), "[Launch]\r\nWaitInt=3\r\nXYWH=200,120,320,260\r\n");
}

TEST_F(LaunchForm, ClosingWritesThePlacementAndExactlyTheUncheckedRows) {
  auto form = Open("QEL3.INI",
                   "[Launch]\r\nXYWH=10,20,300,400\r\nNotChecked=QEL Paging\r\n\r\n[ccMail]\r\nPrg=C:\\QEL3\r\n");
  form->show();
  QCoreApplication::processEvents();
  // Paging starts out unchecked and is now checked, so its old line must go, while the two rows
  // unchecked here must be added.
  SetChecked(*form, "QEL Paging", true);
  SetChecked(*form, "QEL MCI Mail", false);
  SetChecked(*form, "QEL cc:Mail VIM", false);
  form->move(30, 40);
  form->resize(350, 250);
  form->Exit1->trigger();
  EXPECT_FALSE(form->isVisible());
  // The NotChecked lines follow the order of the rows, not the order in which they were unchecked,
  // and replace the old one. The other section is kept as it was.
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"),
            "[Launch]\r\nXYWH=30,40,350,250\r\nNotChecked=QEL cc:Mail VIM\r\nNotChecked=QEL MCI Mail\r\n\r\n"
            "[ccMail]\r\nPrg=C:\\QEL3\r\n");

  // With every row checked, no NotChecked line is left.
  form = Open("QEL3.INI", tree.Read("QEL3/QEL3.INI"));
  form->show();
  // The form was reopened on the file just written, so these two rows come up unchecked and that
  // reading is tested along the way.
  for (const char* caption : {"QEL cc:Mail VIM", "QEL MCI Mail"}) SetChecked(*form, caption, true);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), "[Launch]\r\nXYWH=30,40,350,250\r\n\r\n[ccMail]\r\nPrg=C:\\QEL3\r\n");
}

TEST_F(LaunchForm, PreferencesShowTheSettingsAndOkSavesThem) {
  tree.Write("QEL3/QEL3.HLP", "");
  // Not shown, so that it does not count down.
  auto form = Open("QEL3.INI", "[Launch]\r\nWaitInt=3\r\nLaunchAll=ON\r\nTerminate=ON\r\n");
  ASSERT_TRUE(form->Settings().AutoLaunch && form->Settings().TerminateAfterLaunch);
  WhenShown<TPreferences>([&](TPreferences& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    // The dialog opens ten pixels to the right of and below the main window's corner.
    EXPECT_EQ(dialog.pos(), form->pos() + QPoint(10, 10));
    EXPECT_EQ(dialog.CheckBox1->text(), "Launch Modules at Start Up");
    EXPECT_EQ(dialog.CheckBox2->text(), "Terminate StartDeck After Start Up");
    EXPECT_EQ(dialog.GroupBox2->title(), "Delay:");
    EXPECT_EQ(dialog.Label1->text(), "Delay Between Startups:");
    EXPECT_EQ(dialog.Label2->text(), "Seconds");
    EXPECT_TRUE(dialog.CheckBox1->isChecked());
    EXPECT_TRUE(dialog.CheckBox2->isEnabled() && dialog.CheckBox2->isChecked());
    EXPECT_EQ(dialog.SpinEdit1->value(), 3);
    EXPECT_EQ(dialog.SpinEdit1->minimum(), 1);
    EXPECT_EQ(dialog.SpinEdit1->maximum(), 9);
    // With its edit field read-only, the value can be changed by stepping but not by typing.
    EXPECT_TRUE(dialog.SpinEdit1->findChild<QLineEdit*>()->isReadOnly());
    EXPECT_FALSE(SaveScreenshot(dialog, "launch_preferences").empty());
    dialog.CheckBox2->click();
    dialog.SpinEdit1->stepUp();
    dialog.OK->click();
  });
  form->Preferences1->trigger();
  // Switching Terminate off removes its line altogether, while the delay is rewritten in place as
  // 4. LaunchAll behaves differently: the last part of this test finds it written as OFF.
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), "[Launch]\r\nWaitInt=4\r\nLaunchAll=ON\r\n");
  EXPECT_EQ(form->Settings().StartDelay, 4);
  EXPECT_FALSE(form->Settings().TerminateAfterLaunch);

  WhenShown<TPreferences>([](TPreferences& dialog) {
    dialog.CheckBox1->click();
    // Terminating after the launch has a meaning only with an automatic launch, so its box is
    // disabled as soon as the other is cleared.
    EXPECT_FALSE(dialog.CheckBox2->isEnabled());
    dialog.Cancel->click();
  });
  form->Preferences1->trigger();
  // The box was cleared in the dialog, but Cancel must leave the settings in memory as they were.
  EXPECT_TRUE(form->Settings().AutoLaunch);

  ScriptedUi ui;
  WhenShown<TPreferences>([](TPreferences& dialog) {
    dialog.CheckBox1->click();
    dialog.Help->click();
  });
  form->Preferences1->trigger();
  EXPECT_EQ(ui.helpContexts, std::vector<int>{382});
  EXPECT_TRUE(form->Settings().AutoLaunch);  // Help closes like Cancel

  WhenShown<TPreferences>([](TPreferences& dialog) {
    dialog.CheckBox1->click();
    dialog.OK->click();
  });
  form->Preferences1->trigger();
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), "[Launch]\r\nWaitInt=4\r\nLaunchAll=OFF\r\n");
}

TEST_F(LaunchForm, PropertiesOfAConnectorInstallationWriteWhatChanged) {
  tree.Write("QEL3/QEL3.HLP", "");
  tree.Write("QEL3/QEL3UUCP.EXE", "");
  const std::string ini = "[UUCP]\r\nActive=ON\r\n[Launch]\r\nParameters1=-v\r\n[Network:Sales]\r\nDIR=C:\\SALES\r\n";
  auto form = Open("QELUUCP.INI", ini);
  ASSERT_EQ(form->Table().size(), 1u);  // a UUCP installation has no network rows
  form->CheckListBox1->setCurrentRow(0);
  ScriptedUi ui;
  WhenShown<TProperties>([&](TProperties& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Properties");
    EXPECT_EQ(dialog.Label3->text(), "QEL UUCP");
    EXPECT_TRUE(dialog.Label3->font().bold());
    EXPECT_EQ(dialog.Label3->font().pointSize(), 16);
    EXPECT_EQ(dialog.Label1->text(), "Command Line:");
    EXPECT_EQ(dialog.Label2->text(), "Working Directory:");
    EXPECT_EQ(dialog.Label4->text(), "Parameters:");
    // The INI file gives no command line and no directory for this row, so the fields show the
    // defaults within the installation. The parameters come from Parameters1.
    EXPECT_EQ(dialog.Edit2->text(), "C:\\QEL3\\QEL3UUCP.EXE");
    EXPECT_EQ(dialog.Edit3->text(), "C:\\QEL3");
    EXPECT_EQ(dialog.Edit4->text(), "-v");
    EXPECT_FALSE(dialog.Edit2->isReadOnly());
    EXPECT_NE(dialog.findChild<QFileDialog*>("OpenDialog1"), nullptr);
    EXPECT_NE(dialog.findChild<TDirDialog*>("DirDialog1"), nullptr);
    EXPECT_FALSE(SaveScreenshot(dialog, "launch_properties").empty());
    dialog.Help->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.Edit2->clear();
    // A row cannot be saved without a program, so an empty command line disables OK until there is
    // text again.
    EXPECT_FALSE(dialog.OK->isEnabled());
    dialog.Edit2->setText("C:\\QEL3\\QEL3UUCP.EXE");  // back as it was: nothing to write
    EXPECT_TRUE(dialog.OK->isEnabled());
    // The working directory's picker opens at InstallDir for a directory that is not there.
    dialog.Edit3->setText("C:\\GONE");
    WhenShown<TInpDirectory>([](TInpDirectory& picker) {
      EXPECT_EQ(picker.windowTitle(), "Working Directory");
      EXPECT_EQ(picker.DirectoryListBox1->Directory(), "C:\\QEL3");
      picker.Cancel->click();
    });
    dialog.Button3->click();
    EXPECT_EQ(dialog.Edit3->text(), "C:\\GONE");  // Cancel keeps the field
    dialog.Edit3->setText("C:\\QEL3");
    dialog.Edit4->setText("-x");
    dialog.OK->click();
  });
  form->PropBtn->click();
  EXPECT_EQ(ui.helpContexts, std::vector<int>{384});
  // Only the parameters differ from what the dialog opened with, so Parameters1 is the one value
  // that changes. The command line and the working directory, left at their defaults, are not
  // written out.
  EXPECT_EQ(tree.Read("QEL3/QELUUCP.INI"),
            "[UUCP]\r\nActive=ON\r\n[Launch]\r\nParameters1=-x\r\n\r\n[Network:Sales]\r\nDIR=C:\\SALES\r\n");
  // The row in memory is updated along with the file, so the next launch needs no restart.
  EXPECT_EQ(form->Table()[0].Parameters, "-x");

  WhenShown<TProperties>([&](TProperties& dialog) {
    WhenShown<QFileDialog>([&](QFileDialog& files) {
      EXPECT_EQ(files.windowTitle(), "Select Program File");
      // The directory typed below, c:\other, is not in the tree, so the file dialog has to open at
      // the installation directory instead.
      EXPECT_EQ(QDir::toNativeSeparators(files.directory().absolutePath()).toStdString(), tree.Host("QEL3"));
      files.selectFile(QString::fromStdString(tree.Host("QEL3/QEL3UUCP.EXE")));
      // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
      // possible, and as the function is virtual it is still the file dialog's own version that
      // runs.
      static_cast<QDialog&>(files).accept();  // as its Open button does
    });
    dialog.Edit2->setText("c:\\other\\qel3uucp.exe");
    dialog.Button2->click();
    // The file dialog deals in host paths, and the field must get the chosen file back as a DOS
    // path.
    EXPECT_EQ(dialog.Edit2->text(), "C:\\QEL3\\QEL3UUCP.EXE");
    dialog.Edit2->setText("c:\\other\\qel3uucp.exe");
    dialog.Edit3->setText("C:\\UUCP");
    dialog.OK->click();
  });
  form->PropBtn->click();
  // The working directory goes into the row's own section as Dir, the program into [Launch] as
  // CommandLine1, kept in lower case as typed.
  EXPECT_EQ(tree.Read("QEL3/QELUUCP.INI"),
            "[UUCP]\r\nActive=ON\r\nDir=C:\\UUCP\r\n\r\n[Launch]\r\nParameters1=-x\r\nCommandLine1=c:\\other\\qel3uucp.exe\r\n"
            "\r\n[Network:Sales]\r\nDIR=C:\\SALES\r\n");
  EXPECT_EQ(form->Table()[0].Program, "c:\\other\\qel3uucp.exe");
  EXPECT_TRUE(form->PropBtn->isEnabled());
}

TEST_F(LaunchForm, ARowWithoutASectionKeepsItsWorkingDirectoryInLaunch) {
  auto form = Open("QELSMTP.INI", "[Network:Sales]\r\nDIR=C:\\SALES\r\n");
  ASSERT_EQ(form->Table().size(), 2u);
  form->CheckListBox1->setCurrentRow(Row(*form, "Sales (Server)"));
  WhenShown<TProperties>([](TProperties& dialog) {
    dialog.Edit3->setText("C:\\SALES");
    dialog.OK->click();
  });
  form->PropBtn->click();
  // With no section of its own, the row stores its directory in [Launch]. The digit is the row's
  // number counted from one, so the second row writes Dir2. The DIR entry of the network section
  // is left alone.
  EXPECT_EQ(tree.Read("QEL3/QELSMTP.INI"), "[Network:Sales]\r\nDIR=C:\\SALES\r\n\r\n[Launch]\r\nDir2=C:\\SALES\r\n");
}

TEST_F(LaunchForm, PropertiesOfAFullInstallationAreReadOnly) {
  const std::string ini = "[Launch]\r\n";
  auto form = Open("QEL3.INI", ini);
  form->CheckListBox1->setCurrentRow(Row(*form, "QEL cc:Mail VIM"));
  WhenShown<TProperties>([&](TProperties& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Properties  (Read Only)");
    EXPECT_EQ(dialog.Label3->text(), "QEL cc:Mail VIM  (Read Only)");
    EXPECT_EQ(dialog.pos(), form->pos() + QPoint(10, 10));
    // Read-only fields look it: on the dialog's face, not on the white of a field one types in.
    const QColor typing = QLineEdit().palette().color(QPalette::Base);
    for (QLineEdit* edit : {dialog.Edit2, dialog.Edit3, dialog.Edit4}) {
      EXPECT_TRUE(edit->isReadOnly());
      EXPECT_EQ(edit->palette().color(QPalette::Base), dialog.palette().color(QPalette::Window));
      EXPECT_NE(edit->palette().color(QPalette::Base), typing);
    }
    EXPECT_FALSE(dialog.Button2->isEnabled());
    EXPECT_FALSE(dialog.Button3->isEnabled());
    EXPECT_FALSE(SaveScreenshot(dialog, "launch_properties_read_only").empty());
    dialog.OK->click();
  });
  form->Properties1->trigger();
  // The dialog was closed with OK, and still the file must be the same to the last byte.
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), ini);
}

TEST_F(LaunchForm, TheAboutBoxNamesTheProgramAndItsVersion) {
  auto form = Open("QEL3.INI", "");
  plat::GuiApplication::Instance()->SetIcon("qel-launch");  // as the program sets it
  // Without an icon the comparisons below would match one empty image with another and prove
  // nothing.
  ASSERT_FALSE(QApplication::windowIcon().isNull());
  WhenShown<TAboutBox>([&](TAboutBox& box) {
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.pos(), form->pos() + QPoint(10, 10));
    EXPECT_EQ(box.ProductName->text(), "QEL StartDeck");
    EXPECT_EQ(box.Version->text(), "Version 3.11 Build 100");
    EXPECT_EQ(box.ProgramIcon->pixmap().toImage(), QApplication::windowIcon().pixmap(32, 32).toImage());
    EXPECT_EQ(box.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_FALSE(SaveScreenshot(box, "launch_about").empty());
    box.OKButton->click();
  });
  form->About1->trigger();
  // The window icon belongs to the whole application, so it is cleared for the tests that follow.
  QApplication::setWindowIcon(QIcon());
}
