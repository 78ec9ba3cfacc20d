// The installed programs in the shell: desktop entries in a QEL submenu on
// the versions after 3.x, checked as a desktop reads and starts them, and
// a Program Manager group through DDE on 3.x.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/gemevar.h"
#include "installer/create_icons.h"
#include "platform/dde.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/scoped_env.h"

using installer_test::BoxTexts;
using installer_test::InstallerTest;
using testing_support::ScopedEnv;
namespace fs = std::filesystem;

namespace {

struct Program {
  const char* file;
  const char* title;
};
constexpr Program kLaunch{"LAUNCH.EXE", "QEL StartDeck"}, kEngine{"QEL32.EXE", "QEL Engine"},
    kAdministrator{"QELADM32.EXE", "QEL Administrator"}, kWebAdmin{"QELWEBAD.EXE", "QEL WebAdmin"};

class ProgramItems : public InstallerTest {
 protected:
  // The base constructor clears InstallDir, so it is set here, after the base has run and before a
  // test body starts.
  ProgramItems() { InstallDir = "C:\\QEL3"; }

  // Stand-ins for the programs that say where they were started.
  void Install(const std::vector<Program>& programs) const {
    // One test installs several sets in the same tree. Without this, the entries, icons and
    // STARTED.TXT of the set before would be counted with the next one.
    fs::remove_all(tree.Host("QEL3"));
    fs::remove_all(tree.Host("share"));
    fs::remove_all(tree.Host("config"));
    for (const Program& program : programs) {
      const std::string file = std::string("QEL3/") + program.file;
      // Each start appends one line, the physical working directory and the program's name, so
      // STARTED.TXT shows both where a program ran and in which order.
      tree.Write(file, std::string("#!/bin/sh\necho \"$(pwd -P) ") + program.file + "\" >>STARTED.TXT\n");
      fs::permissions(tree.Host(file), fs::perms::owner_exec, fs::perm_options::add);
      // Its pictures, as the medium lays them out (a site's copy may spell them otherwise).
      const std::string stem = std::string(program.file).substr(0, std::string(program.file).find('.'));
      // The content names the program and the kind of picture, so a copy of the wrong file shows
      // up: LAUNCH.PNG holds "LAUNCH 32" and LAUNCH.svg holds "LAUNCH svg".
      tree.Write("QEL3/ICONS/32X32/" + stem + ".PNG", stem + " 32");
      tree.Write("QEL3/ICONS/Scalable/" + stem + ".svg", stem + " svg");
    }
    // Neither file belongs to a program; the picture must stay out of the icon theme and the text
    // must get no entry.
    tree.Write("QEL3/ICONS/32X32/README.PNG", "no program's");
    tree.Write("QEL3/README.TXT", "no program");
  }

  // The entries of the QEL submenu as its merge file lists them.
  std::vector<std::string> SubmenuEntries() const {
    const std::string menu = tree.Read("config/menus/applications-merged/QEL.menu");
    // Only file names before the first closing Include tag count, in the order they stand, so the
    // test can compare the order of the menu as well as its contents.
    const std::string include = menu.substr(0, menu.find("</Include>"));
    std::vector<std::string> ids;
    const std::regex filename("<Filename>([^<]*)</Filename>");
    for (std::sregex_iterator it(include.begin(), include.end(), filename), end; it != end; ++it)
      ids.push_back((*it)[1]);
    return ids;
  }
};

// Registers itself as ProgMan for as long as it lives and unregisters in the destructor, so a test
// bounds the server's presence by a scope. Commands are recorded even when they are refused.
struct RecordingProgramManager : plat::DdeServer {
  explicit RecordingProgramManager(bool answers) : takesGroups(answers) { plat::RegisterDdeServer("ProgMan", this); }
  ~RecordingProgramManager() override { plat::RegisterDdeServer("ProgMan", nullptr); }
  bool Execute(const ShortString& command) override {
    commands.push_back(command.str());
    return takesGroups;
  }
  bool takesGroups;
  std::vector<std::string> commands;
};

}  // namespace

TEST_F(ProgramItems, EachProgramThereGetsADesktopEntryInTheQelSubmenuThatStartsItInTheInstallation) {
  // The second set is listed in another order than the menu's, and the last is empty, to show that
  // order and number come from what is found.
  const std::vector<std::vector<Program>> cases = {
      {kLaunch, kEngine},
      {kWebAdmin, kEngine, kLaunch, kAdministrator},
      {},
  };
  for (const std::vector<Program>& installed : cases) {
    Install(installed);
    CreateProgramItems();
    EXPECT_TRUE(boxes.boxes.empty());
    // The table's order, whatever the order of the files.
    std::vector<Program> expected;
    // Walking the fixed order outside and the installed set inside gives the expected order:
    // WebAdmin, Engine, Launch, Administrator becomes Administrator, Launch, Engine, WebAdmin.
    for (const Program& program : {kAdministrator, kLaunch, kEngine, kWebAdmin})
      for (const Program& there : installed)
        if (std::string(there.file) == program.file) expected.push_back(program);
    std::set<std::string> entryFiles;
    // The iterator throws when the directory is missing, so even the set without programs needs
    // the folder to be there, only empty.
    for (const fs::directory_entry& file : fs::directory_iterator(tree.Host("share/applications/QEL")))
      entryFiles.insert(file.path().filename().string());
    std::set<std::string> expectedFiles;
    std::vector<std::string> expectedIds, expectedStarts;
    for (const Program& program : expected) {
      expectedFiles.insert(std::string(program.title) + ".desktop");
      // The menu names an entry by its desktop file id, in which the subdirectory is joined with a
      // dash: QEL/QEL Engine.desktop becomes QEL-QEL Engine.desktop.
      expectedIds.push_back(std::string("QEL-") + program.title + ".desktop");
      expectedStarts.push_back(tree.Host("QEL3") + " " + program.file);
    }
    EXPECT_EQ(entryFiles, expectedFiles) << expected.size() << " programs";
    // With no programs there are no entries to read and nothing writes STARTED.TXT, so the rest
    // does not apply.
    if (expected.empty()) continue;
    EXPECT_EQ(SubmenuEntries(), expectedIds);
    EXPECT_FALSE(tree.Exists("share/icons/hicolor/32x32/apps/qel-readme.png")) << "a picture of no program";
    EXPECT_EQ(testing_support::DesktopFileComplaints(tree.Host("share/desktop-directories/QEL.directory")), "");
    for (const Program& program : expected) {
      const std::string file = tree.Host(std::string("share/applications/QEL/") + program.title + ".desktop");
      EXPECT_EQ(testing_support::DesktopFileComplaints(file), "") << program.title;
      const testing_support::DesktopEntry entry = testing_support::ReadDesktopEntry(file);
      EXPECT_EQ(entry.at("Name"), program.title);
      EXPECT_FALSE(entry.at("Comment").empty()) << program.title;
      EXPECT_EQ(entry.at("Categories"), "Network;Email;");
      // The program's own icon, put into the user's icon theme under a name of its own.
      std::string name = std::string("qel-") + program.file;
      // The extension is cut first and the rest put into lower case: QEL32.EXE gives qel-QEL32,
      // then qel-qel32.
      name = name.substr(0, name.find('.'));
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      EXPECT_EQ(entry.at("Icon"), name) << program.title;
      const std::string stem = std::string(program.file).substr(0, std::string(program.file).find('.'));
      EXPECT_EQ(tree.Read("share/icons/hicolor/32x32/apps/" + name + ".png"), stem + " 32");
      // The lookup is checked only where an icon theme is installed; the copied files themselves
      // are checked everywhere.
      if (testing_support::IconThemeInstalled()) {
        EXPECT_EQ(testing_support::LookUpIcon(name, 32), tree.Host("share/icons/hicolor/32x32/apps/" + name + ".png"));
      }
      EXPECT_EQ(tree.Read("share/icons/hicolor/scalable/apps/" + name + ".svg"), stem + " svg");
      EXPECT_EQ(testing_support::RunDesktopEntry(entry), 0) << program.title;
    }
    // Comparing the whole file proves that each entry ran its program once, in the installation
    // directory and in the expected order.
    EXPECT_EQ(tree.Read("QEL3/STARTED.TXT"), [&] {
      std::string lines;
      for (const std::string& start : expectedStarts) lines += start + "\n";
      return lines;
    }());
  }
}

TEST(ProgramItemsWithoutProgramsFolder, NoShortcutsAndNoWord) {
  // Z: is no longer the host's root, so no drive holds the applications folder.
  testing_support::DosTree tree("Z=%ROOT%/Z");
  // A data home that does not exist and must not be created: the check on /nonexistent below would
  // show an attempt to write there.
  const ScopedEnv dataHome("XDG_DATA_HOME", "/nonexistent/share");
  testing_support::ScriptedMessageBoxes boxes;
  tree.Write("QEL3/LAUNCH.EXE", "launcher");
  InstallDir = "C:\\QEL3";
  CreateProgramItems();
  // The global is cleared by hand, as this test does not use the fixture whose destructor would do
  // it.
  InstallDir.clear();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_FALSE(fs::exists("/nonexistent"));
  EXPECT_FALSE(tree.Exists("QEL")) << "a folder made from an empty Programs path";
}

TEST_F(ProgramItems, WindowsThreeGetsAProgramManagerGroup) {
  // Replaces the fixture's unset version for this test only; the scope restores it.
  const ScopedEnv windows("QEL_WINVER", "3.51");
  Install({kEngine, kLaunch});
  struct Case {
    const char* what;
    bool server;
    bool takesGroups;
    std::vector<std::string> commands;
    std::vector<std::string> boxes;
  } cases[] = {
      {"a Program Manager",
       true,
       true,
       {"[CreateGroup(QEL)]\r\n", "[AddItem(C:\\QEL3\\LAUNCH.EXE,QEL StartDeck,,,)]\r\n",
        "[AddItem(C:\\QEL3\\QEL32.EXE,QEL Engine,,,)]\r\n"},
       {}},
      {"one that refuses the group", true, false, {"[CreateGroup(QEL)]\r\n"}, {"DDE Error: Unable to create group!"}},
      {"none", false, false, {}, {"DDE Error: Unable to create group!"}},
  };
  // The cases share one installation, since this way of making program items leaves no files
  // behind. Only the recorded boxes need clearing between them.
  for (const Case& c : cases) {
    boxes.boxes.clear();
    std::vector<std::string> commands;
    if (c.server) {
      // The server lives only in this block. Its commands are copied out before it unregisters,
      // and the last case then finds no ProgMan at all.
      RecordingProgramManager programManager(c.takesGroups);
      CreateProgramItems();
      commands = programManager.commands;
    } else {
      CreateProgramItems();
    }
    // A refused group must end the conversation: the second case expects CreateGroup alone, with
    // no AddItem after it.
    EXPECT_EQ(commands, c.commands) << c.what;
    EXPECT_EQ(BoxTexts(boxes), c.boxes) << c.what;
    EXPECT_FALSE(tree.Exists("share/applications")) << c.what;
  }
}
