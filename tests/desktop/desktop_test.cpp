// The programs' windows on a real X server with a window manager (Xvfb and
// openbox), as a user sees them, each saved as a picture of the whole screen
// in tests/screenshots: the wizard's first page with the caret in the
// directory field, the copy window inside the main window's corner with the
// frames counted, StartDeck at start, the Properties of a full installation
// read only, the help at StartDeck's topic in a browser, and the menu entries
// of an installation with their icons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/await_lines.h"
#include "tests/support/child_process.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/support/x_display.h"

using testing_support::ChildProcess;
using testing_support::DosTree;
using testing_support::ScopedEnv;
using testing_support::XDisplay;
namespace fs = std::filesystem;

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;  // XDisplay's screen
constexpr char kChromium[] = "/usr/bin/chromium";

// What desktop_windows said before "ready": its lines by their first word.
using Report = std::map<std::string, std::string>;

struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
};

Frame FrameOf(const Report& report, const std::string& window) {
  Frame frame;
  std::istringstream(report.at(window)) >> frame.x >> frame.y >> frame.width >> frame.height;
  return frame;
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display.Available()) GTEST_SKIP() << "no Xvfb or openbox";
  }

  // Starts desktop_windows MODE in a directory of the tree and reads its report.
  Report Show(const std::string& mode, const std::string& dir = "") {
    windows = std::make_unique<ChildProcess>(QEL_DESKTOP_WINDOWS, std::vector<std::string>{mode},
                                             testing_support::ChildOptions{.workDir = tree.Host(dir)});
    Report report;
    for (std::string line; (line = windows->ReadLine()) != "ready";) {
      if (line.empty()) {
        ADD_FAILURE() << "desktop_windows " << mode << " ended before it was ready";
        break;
      }
      const std::size_t blank = line.find(' ');
      report[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    return report;
  }
  bool Save(const std::string& title, const std::string& name) const { return display.SaveScreenWhenShown(title, name); }

  // A full installation of StartDeck with the help as the medium carries it.
  void PutInstallation() const {
    tree.Write("QEL3/QEL3.INI", "[Launch]\r\nNotChecked=QEL Paging\r\n");
    tree.Write("QEL3/QEL32.EXE", "");
    fs::copy(QEL_HELP_DIR, tree.Host("QEL3"), fs::copy_options::recursive);
  }
  // A viewer that records the page it is given, then runs the command given with it.
  void PutViewer(const std::string& command) const {
    const std::string log = tree.Host("viewer.log");
    tree.Write("viewer.sh", "#!/bin/sh\n" + command + "\nprintf '%s\\n' \"$@\" > " + log + ".tmp && mv " + log +
                                ".tmp " + log + "\n");
    fs::permissions(tree.Host("viewer.sh"), fs::perms::owner_all);
  }

  XDisplay display;
  DosTree tree;
  ScopedEnv displayName{"DISPLAY", display.Name().c_str()};
  ScopedEnv xcb{"QT_QPA_PLATFORM", "xcb"};
  ScopedEnv viewer{"QEL_HELP_VIEWER", tree.Host("viewer.sh").c_str()};
  std::unique_ptr<ChildProcess> windows;
};

}  // namespace

TEST_F(Desktop, TheInstallersMainWindowIsItsOuterSizeAndTheWizardStartsInTheDirectoryField) {
  const Report report = Show("wizard");
  const Frame main = FrameOf(report, "main"), wizard = FrameOf(report, "wizard");
  EXPECT_EQ(main.width, 640);
  EXPECT_EQ(main.height, 480);
  EXPECT_NEAR(main.x + main.width / 2, kScreenWidth / 2, 1);
  EXPECT_NEAR(main.y + main.height / 2, kScreenHeight / 2, 1);
  // Centred with its frame, then 30 pixels down as it first became active.
  EXPECT_NEAR(wizard.x + wizard.width / 2, kScreenWidth / 2, 1);
  EXPECT_NEAR(wizard.y + wizard.height / 2, kScreenHeight / 2 + 30, 1);
  EXPECT_EQ(report.at("focus"), "Edit1");
  EXPECT_TRUE(Save("Installation Wizard", "wizard_desktop"));
}

TEST_F(Desktop, TheCopyWindowSitsTenPixelsInsideTheMainWindowsLowerRightCorner) {
  const Report report = Show("copy");
  const Frame main = FrameOf(report, "main"), copy = FrameOf(report, "copy");
  EXPECT_EQ(main.width, 640);
  EXPECT_EQ(main.height, 480);
  EXPECT_EQ(copy.Right(), main.Right() - 10);
  EXPECT_EQ(copy.Bottom(), main.Bottom() - 10);
  EXPECT_TRUE(Save("Copying Files", "copy_window_desktop"));
}

TEST_F(Desktop, StartDeckStartsWithNoRowCurrentAndItsHelpOnItsTopic) {
  PutInstallation();
  PutViewer("");
  const Report report = Show("launch", "QEL3");
  EXPECT_EQ(report.at("focus"), "CheckListBox1");
  EXPECT_EQ(report.at("highlighted"), "-1");
  EXPECT_EQ(report.at("current"), "-1");
  EXPECT_TRUE(Save("QEL StartDeck", "launch_at_start_desktop"));
  EXPECT_EQ(testing_support::AwaitLines(tree.Host("viewer.log")), std::vector<std::string>{tree.Host("QEL3/HELP/380.HTM")});
}

TEST_F(Desktop, ThePropertiesOfAFullInstallationAreReadOnly) {
  PutInstallation();
  const Report report = Show("properties", "QEL3");
  EXPECT_EQ(report.at("readonly"), "1");
  EXPECT_TRUE(Save("Properties  (Read Only)", "properties_read_only_desktop"));
}

TEST_F(Desktop, TheHelpOpensAtStartDecksTopicInABrowser) {
  if (!fs::exists(kChromium)) GTEST_SKIP() << "no Chromium (Debian chromium) to show the help";
  PutInstallation();
  const std::string picture = std::string(QEL_SCREENSHOT_DIR) + "/help_380_chromium.png";
  fs::remove(picture);
  // The viewer the desktop would start, headless: the page it is given, as a picture.
  PutViewer(std::string(kChromium) + " --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir=" +
            tree.Host("chromium") + " --window-size=1000,1400 --screenshot=" + picture + " \"$1\" >/dev/null 2>&1");
  Show("launch", "QEL3");
  ASSERT_EQ(testing_support::AwaitLines(tree.Host("viewer.log")), std::vector<std::string>{tree.Host("QEL3/HELP/380.HTM")});
  EXPECT_GT(fs::file_size(picture), 10000u);
}

TEST_F(Desktop, TheMenuShowsTheInstalledEntriesWithTheirIcons) {
  if (!testing_support::IconThemeInstalled()) GTEST_SKIP() << "no icon theme hicolor (Debian hicolor-icon-theme)";
  const ScopedEnv dataHome("XDG_DATA_HOME", tree.Host("share").c_str());
  const ScopedEnv configHome("XDG_CONFIG_HOME", tree.Host("config").c_str());
  // An installation from the medium, beside the gateway's modules from elsewhere.
  for (const char* module : {"QELADM32.EXE", "QEL32.EXE", "QELWEBAD.EXE"}) tree.Write(std::string("QEL3/") + module, "");
  tree.Write("ANSWERS.INI", "[Wizard]\r\nTargetDir=C:\\QEL3\r\n");
  {
    const ScopedEnv unattended("QEL_UNATTENDED", "1"), offscreen("QT_QPA_PLATFORM", "offscreen");
    const ScopedEnv drives("QEL_DRIVES", (tree.drives() + ";D=" QEL_MEDIUM ":ro").c_str());
    ChildProcess setup(std::string(std::getenv("QEL_BIN")) + "/setup", {"/ANSWERS=C:\\ANSWERS.INI"},
                       {.workDir = QEL_MEDIUM "/DISK1", .mergeStderr = true});
    const std::string output = setup.ReadAll();
    ASSERT_EQ(setup.Wait(), 0) << output;
  }
  const Report report = Show("menu");
  const std::pair<const char*, const char*> entries[] = {{"QEL Administrator", "qel-qeladm32"},
                                                         {"QEL Engine", "qel-qel32"},
                                                         {"QEL StartDeck", "qel-launch"},
                                                         {"QEL WebAdmin", "qel-qelwebad"}};
  for (const auto& [name, icon] : entries) {
    const std::string file = tree.Host(std::string("share/applications/QEL/") + name + ".desktop");
    EXPECT_EQ(testing_support::DesktopFileComplaints(file), "") << name;
    EXPECT_EQ(testing_support::ReadDesktopEntry(file).at("Icon"), icon);
    EXPECT_EQ(testing_support::LookUpIcon(icon, 32), tree.Host(std::string("share/icons/hicolor/32x32/apps/") + icon + ".png"));
  }
  EXPECT_EQ(report.at("entries"), "4");
  EXPECT_TRUE(Save("QEL menu", "menu_desktop"));
}
