#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dde.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/message_box.h"
#include "platform/shell_services.h"
#include "platform/ui_services.h"
#include "platform/windows_system.h"
#include "tests/support/await_lines.h"
#include "tests/support/desktop_entry.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_ui.h"

using namespace plat;
using testing_support::DosTree;
using testing_support::ScriptedMessageBoxes;

using testing_support::ScopedEnv;

TEST(MessageBoxes, DefaultAnswers) {
  // The default-button bits choose among the buttons of the style in their order: MB_YESNO with
  // MB_DEFBUTTON2 means the second of Yes and No, so IDNO. Without such bits the first button
  // answers, and the icon bits make no difference.
  struct Case {
    std::uint32_t style;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONHAND, IDOK},          {MB_OKCANCEL, IDOK},          {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},  {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // a default beyond the buttons falls back to the first
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.style), c.answer) << std::hex << c.style;
}

TEST(MessageBoxes, GoToTheBackendCutAt255) {
  // The variable has to be unset here; if the surrounding shell had set it, the box would go to
  // stderr and the script would see nothing.
  ScopedEnv attended("QEL_UNATTENDED", nullptr);
  ScriptedMessageBoxes boxes;
  // IDNO is not the default of this style, which would be IDYES, so the result shows that the
  // reply came from the script.
  boxes.Answer(IDNO);
  // Of the 300 characters 255 reach the backend. The caption and style must arrive unchanged.
  EXPECT_EQ(ShowMessageBox(std::string(300, 'x'), "Cancel Installation?", MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.size(), 255u);
  EXPECT_EQ(boxes.boxes[0].caption, "Cancel Installation?");
  EXPECT_EQ(boxes.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
}

TEST(MessageBoxes, UnattendedModeWritesAndAnswersWithTheDefault) {
  ScopedEnv unattended("QEL_UNATTENDED", "1");
  ScriptedMessageBoxes boxes;  // never asked
  testing::internal::CaptureStderr();
  // The caption goes in front of the text with a colon between them, the CR LF inside the text
  // becomes a single LF, and one LF ends the message. MB_DEFBUTTON2 makes No the answer.
  const int answer = ShowMessageBox("File access denied!\r\nCan not access C:\\QEL3\\QEL3.INI", "I/O error #5",
                                    MB_YESNO | MB_DEFBUTTON2);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(written, "I/O error #5: File access denied!\nCan not access C:\\QEL3\\QEL3.INI\n");
}

TEST(HelpViewer, IsFoundOnThePathAndGetsThePageOfTheTopic) {
  struct Case {
    const char* what;
    const char* viewer;  // QEL_HELP_VIEWER; "%BIN%" stands for the directory on PATH; null: unset
    const char* program;  // the stand-in's name in that directory
    const char* word;     // a word of QEL_HELP_VIEWER's own before the page, or null
  } cases[] = {
      {"the default", nullptr, "xdg-open", nullptr},
      {"xdg-open by its absolute path", "%BIN%/xdg-open", "xdg-open", nullptr},
      {"another viewer on PATH with a word of its own", "helpview --new-window", "helpview", "--new-window"},
  };
  for (const Case& c : cases) {
    DosTree tree;
    const std::string bin = tree.Host("bin");
    const std::string log = tree.Host("viewer.log");
    tree.Write(std::string("bin/") + c.program,
               "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + log + ".tmp && mv " + log + ".tmp " + log + "\n");
    std::filesystem::permissions(tree.Host(std::string("bin/") + c.program), std::filesystem::perms::owner_all);
    ScopedEnv path("PATH", (bin + ":/usr/bin:/bin").c_str());
    std::string viewer = c.viewer != nullptr ? c.viewer : "";
    // The tree's path is new in each round, so the table holds a mark of five characters that is
    // replaced here.
    if (const std::size_t at = viewer.find("%BIN%"); at != std::string::npos) viewer.replace(at, 5, bin);
    ScopedEnv configured("QEL_HELP_VIEWER", c.viewer != nullptr ? viewer.c_str() : nullptr);
    tree.Write("QEL3/QEL3.HLP", "");
    tree.Write("QEL3/HELP/384.HTM", "");

    // Context 384 leads to HELP/384.HTM beside the help file, and that host path is the last
    // argument the viewer gets.
    ASSERT_TRUE(RunHelpViewer(tree.Host("QEL3/QEL3.HLP"), 384)) << c.what;
    std::vector<std::string> expected;
    if (c.word != nullptr) expected.push_back(c.word);
    expected.push_back(tree.Host("QEL3/HELP/384.HTM"));
    // The viewer is a process of its own and may still be writing when RunHelpViewer has returned,
    // hence the wait for the log.
    EXPECT_EQ(testing_support::AwaitLines(log), expected) << c.what;
  }
  ScopedEnv none("QEL_HELP_VIEWER", "no-such-viewer-anywhere");
  EXPECT_FALSE(RunHelpViewer("/tmp/QEL3.HLP", 380));
}

TEST(HelpViewer, AContextIsItsPageTheContentsOrTheHelpFile) {
  // The rows show the order of choice: the page with the context's number, else the contents page,
  // else the help file itself. With 380 as the sole page and no contents, context 382 ends at
  // QEL3.HLP.
  struct Case {
    const char* what;
    std::vector<const char*> pages;  // beside the help file
    int context;
    const char* page;  // what the viewer gets
  } cases[] = {
      {"the topic's page", {"HELP/INDEX.HTM", "HELP/380.HTM", "HELP/382.HTM"}, 382, "QEL3/HELP/382.HTM"},
      {"a page in another spelling", {"help/index.htm", "Help/380.htm"}, 380, "QEL3/Help/380.htm"},
      {"a context without a page", {"HELP/INDEX.HTM", "HELP/380.HTM"}, 999, "QEL3/HELP/INDEX.HTM"},
      {"the context 0, the contents", {"HELP/INDEX.HTM", "HELP/380.HTM"}, 0, "QEL3/HELP/INDEX.HTM"},
      {"a help file without pages", {}, 380, "QEL3/QEL3.HLP"},
      {"pages without contents", {"HELP/380.HTM"}, 382, "QEL3/QEL3.HLP"},
  };
  // A new tree for each row keeps the pages of one row from satisfying a later one.
  for (const Case& c : cases) {
    DosTree tree;
    tree.Write("QEL3/QEL3.HLP", "");
    for (const char* page : c.pages) tree.Write(std::string("QEL3/") + page, "");
    // The result carries the spelling found on disk, so Help/380.htm is expected back as it was
    // written and not in capitals.
    EXPECT_EQ(HelpTopicPage(tree.Host("QEL3/QEL3.HLP"), c.context), tree.Host(c.page)) << c.what;
  }
  // Here the help file's directory is the root of the tree, a case where joining directory and
  // page could go wrong at the separator.
  DosTree root;
  root.Write("QEL3.HLP", "");
  root.Write("HELP/380.HTM", "");
  EXPECT_EQ(HelpTopicPage(root.Host("QEL3.HLP"), 380), root.Host("HELP/380.HTM")) << "a help file in a drive's root";
}

TEST(RunTimeError, ReportsOnTheConsoleAndInABox) {
  const RuntimeIoError error(3, "Reset(GATES\\PRIV.DB)");
  testing::internal::CaptureStderr();
  // The error's number is also the return value, while the place of the failure appears in the
  // console line.
  EXPECT_EQ(ReportRuntimeError(error), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 3 at Reset(GATES\\PRIV.DB)\n");
  ScopedEnv attended("QEL_UNATTENDED", nullptr);
  ScriptedMessageBoxes boxes;
  ReportIoErrorBox(error, "QELWSORT", true);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The box shows just the number; the operation named in the error is left to the console report.
  EXPECT_EQ(boxes.boxes[0].text, "I/O error 3");
  EXPECT_EQ(boxes.boxes[0].caption, "QELWSORT");
  EXPECT_EQ(boxes.boxes[0].style, MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
}

TEST(WindowsSystem, DirectoryAndVersion) {
  DosTree tree;
  EXPECT_EQ(GetWindowsDirectory(), "C:\\WINDOWS");
  EXPECT_TRUE(std::filesystem::is_directory(tree.Host("WINDOWS")));
  {
    ScopedEnv none("QEL_WINVER", nullptr);
    EXPECT_EQ(GetWindowsVersion().major, 4);
    EXPECT_EQ(GetWindowsVersion().minor, 0);
  }
  // The version is read anew after the variable changes, so a value remembered from the calls
  // above would fail here. The part after the dot is one whole number: "3.51" gives 3 and 51.
  ScopedEnv old("QEL_WINVER", "3.51");
  EXPECT_EQ(GetWindowsVersion().major, 3);
  EXPECT_EQ(GetWindowsVersion().minor, 51);
}

TEST(ShellServices, FoldersFollowTheXdgPlaces) {
  DosTree tree;
  // The three places lie inside the tree, so that the answers can be written as paths on C: and
  // the user's own folders stay out of the test.
  ScopedEnv data("XDG_DATA_HOME", tree.Host("share").c_str());
  ScopedEnv config("XDG_CONFIG_HOME", tree.Host("config").c_str());
  ScopedEnv home("HOME", tree.Host("home").c_str());
  // Only the desktop has a line here, and its $HOME must be expanded. Templates has none and falls
  // back to a folder of that name under HOME.
  tree.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(ShellFolderPath("Programs"), "C:\\share\\applications");
  EXPECT_EQ(ShellFolderPath("Desktop"), "C:\\home\\Schreibtisch");
  EXPECT_EQ(ShellFolderPath("Templates"), "C:\\home\\Templates");
  EXPECT_EQ(ShellFolderPath("Startup"), "C:\\config\\autostart");
  EXPECT_EQ(ShellFolderPath("Fonts"), "C:\\share\\fonts");
  // A folder name without a matching place gives an empty path, which callers can tell from a real
  // one.
  EXPECT_EQ(ShellFolderPath("NetHood"), "");
}

namespace {

// A temporary host directory whose name holds what a desktop entry must
// quote or escape, as TMPDIR for the trees made meanwhile.
class OddTemporaryDirectory {
 public:
  OddTemporaryDirectory() {
    // mkdtemp needs the six X at the end and overwrites them in place, so the name is kept in a
    // string of its own that can be written to.
    std::string scratch = (std::filesystem::temp_directory_path() / "qelodd.XXXXXX").string();
    if (::mkdtemp(scratch.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    scratch_ = scratch;
    // Spaces, both quotes, the percent sign, dollar, backslash, backtick and colon each need care
    // somewhere between a path, a desktop entry and a command line.
    odd_ = scratch_ / "a b \"q\" 'a' 100% $HOME \\z `x` :c";
    std::filesystem::create_directory(odd_);
    // TMPDIR changes last: the scratch directory above must still come from the former setting,
    // and the new one has to exist before it is named.
    tmpdir_.emplace("TMPDIR", odd_.c_str());
  }
  ~OddTemporaryDirectory() {
    // The former TMPDIR comes back before the directory it replaced is deleted.
    tmpdir_.reset();
    std::filesystem::remove_all(scratch_);
  }

 private:
  std::filesystem::path scratch_, odd_;
  // Optional, because the value is known only in the constructor's body and has to be given back
  // before the files go.
  std::optional<ScopedEnv> tmpdir_;
};

// The XDG places of a desktop, inside the tree.
struct TreeDesktop {
  // Declare it after its tree: it is then destroyed first, and the variables stop naming the tree
  // before the tree goes.
  explicit TreeDesktop(const DosTree& tree)
      : data("XDG_DATA_HOME", tree.Host("share").c_str()), config("XDG_CONFIG_HOME", tree.Host("config").c_str()) {}
  ScopedEnv data, config;
};

}  // namespace

TEST(ShellServices, ALinkStartsItsProgramInItsDirectoryWithTheDriveMapOfTheInstallation) {
  // Declared before the tree, so that the tree is made inside the odd directory and is gone before
  // that directory is removed.
  const OddTemporaryDirectory odd;
  DosTree tree("D=%ROOT%/MEDIUM:ro,upper");
  const TreeDesktop desktop(tree);
  // The script notes its directory, its drive map and its arguments. STARTED.TXT is a relative
  // name, so it turns up in QEL3 only when the link's working directory was really used.
  tree.Write("QEL3/LAUNCH.EXE", "#!/bin/sh\nprintf '%s\\n' \"$(pwd -P)\" \"$QEL_DRIVES\" \"$@\" >STARTED.TXT\n");
  std::filesystem::permissions(tree.Host("QEL3/LAUNCH.EXE"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  tree.MakeDir("MEDIUM");
  tree.MakeDir("MENU");
  ShellLink link;
  link.target = "C:\\QEL3\\LAUNCH.EXE";
  link.workingDirectory = "C:\\QEL3";
  link.iconFile = link.target;
  link.setIcon = true;
  // These are three arguments once split: the quotes hold "100% sure" together, and neither $HOME
  // nor the percent sign may be expanded on the way.
  link.arguments = "INI=$HOME \"100% sure\" C:\\X";
  // The name ends in .LNK for the caller, but the file made on the host ends in .desktop.
  ASSERT_EQ(SaveShellLink("C:\\MENU\\QEL StartDeck.LNK", link), kOk);

  const testing_support::DesktopEntry entry =
      testing_support::ReadDesktopEntry(tree.Host("MENU/QEL StartDeck.desktop"));
  EXPECT_EQ(testing_support::DesktopFileComplaints(tree.Host("MENU/QEL StartDeck.desktop")), "");
  EXPECT_EQ(entry.at("Name"), "QEL StartDeck");
  EXPECT_EQ(entry.at("Path"), tree.Host("QEL3"));
  EXPECT_FALSE(entry.contains("Icon"));  // a program without pictures in ICONS beside it has no icon
  // The expected map spells out what the tree was given in short: C: with its mode, D: with both
  // of its options, and Z: for the host's root.
  const std::string drives = "C=" + tree.root() + ":mixed;D=" + tree.Host("MEDIUM") + ":ro,upper;Z=/";
  // The map travels in the command through env, so the program finds the same drives when a
  // desktop starts it later without QEL_DRIVES.
  EXPECT_EQ(testing_support::ExecArguments(entry.at("Exec")),
            (std::vector<std::string>{"env", "QEL_DRIVES=" + drives, tree.Host("QEL3/LAUNCH.EXE"), "INI=$HOME",
                                      "100% sure", "C:\\X"}));
  // Reading the entry back proves the quoting in one direction; running it proves that the program
  // receives the same words.
  ASSERT_EQ(testing_support::RunDesktopEntry(entry), 0);
  EXPECT_EQ(tree.Read("QEL3/STARTED.TXT"), tree.Host("QEL3") + "\n" + drives + "\nINI=$HOME\n100% sure\nC:\\X\n");
  // Outside the folders of Programs a link makes no submenu.
  EXPECT_FALSE(tree.Exists("config/menus"));
  EXPECT_FALSE(tree.Exists("share/desktop-directories"));

  // A folder that does not exist is reported to the caller.
  EXPECT_EQ(SaveShellLink("C:\\NOWHERE\\X.LNK", link), kPathNotFound);
}

TEST(ShellServices, AFolderOfProgramsIsASubmenuThatKeepsItsOtherEntries) {
  DosTree tree;
  const TreeDesktop desktop(tree);
  tree.Write("QEL3/LAUNCH.EXE", "");
  tree.Write("QEL3/QEL32.EXE", "");
  // This entry has the name of a link saved below and must be replaced, while the one next to it
  // must survive.
  tree.Write("share/applications/QEL/QEL StartDeck.desktop", "an entry of an earlier installation");
  tree.Write("share/applications/QEL/QEL Notes.desktop", "an entry the site added");
  // The menu already lists three entries, one with an escaped ampersand. Saving has to keep them,
  // in their order, without escaping the ampersand a second time.
  tree.Write("config/menus/applications-merged/QEL.menu",
             "<Menu><Name>Applications</Name><Menu><Name>QEL</Name><Include>\n"
             "<Filename>QEL-QEL Notes.desktop</Filename><Filename>QEL-QEL StartDeck.desktop</Filename>\n"
             "<Filename>QEL-R&amp;D.desktop</Filename></Include></Menu></Menu>\n");
  const ShortString folder = ShellFolderPath("Programs") + "\\QEL";
  const std::pair<const char*, const char*> links[] = {{"QEL StartDeck", "C:\\QEL3\\LAUNCH.EXE"},
                                                       {"QEL Engine", "C:\\QEL3\\QEL32.EXE"}};
  for (const auto& [name, program] : links) {
    ShellLink link;
    link.target = program;
    ASSERT_EQ(SaveShellLink(folder + "\\" + name + ".LNK", link), kOk);
  }
  EXPECT_EQ(tree.Read("share/applications/QEL/QEL Notes.desktop"), "an entry the site added");
  EXPECT_EQ(testing_support::ReadDesktopEntry(tree.Host("share/applications/QEL/QEL StartDeck.desktop")).at("Name"),
            "QEL StartDeck");
  EXPECT_EQ(tree.Read("share/desktop-directories/QEL.directory"), "[Desktop Entry]\nType=Directory\nName=QEL\n");
  const std::string menu = tree.Read("config/menus/applications-merged/QEL.menu");
  // StartDeck was listed before and is not repeated; Engine is new and goes to the end. An entry's
  // name in the menu joins folder and file with a hyphen, so QEL/QEL Engine.desktop becomes
  // QEL-QEL Engine.desktop.
  const std::string listed = "      <Filename>QEL-QEL Notes.desktop</Filename>\n"
                             "      <Filename>QEL-QEL StartDeck.desktop</Filename>\n"
                             "      <Filename>QEL-R&amp;D.desktop</Filename>\n"
                             "      <Filename>QEL-QEL Engine.desktop</Filename>\n";
  // The same list stands under Include, which selects the entries, and under Layout, which fixes
  // their order.
  EXPECT_NE(menu.find("  <Menu>\n    <Name>QEL</Name>\n    <Directory>QEL.directory</Directory>\n    <Include>\n" +
                      listed + "    </Include>\n    <Layout>\n" + listed + "      <Merge type=\"all\"/>\n"),
            std::string::npos)
      << menu;
  EXPECT_TRUE(tree.Exists("share/applications/QEL/QEL Engine.desktop"));
  // A .directory file the site changed stays as it is.
  const std::string dressedUp = "[Desktop Entry]\nType=Directory\nName=QEL\nIcon=qel-gateway\n";
  tree.Write("share/desktop-directories/QEL.directory", dressedUp);
  // Saving a link that exists already is enough to pass through the folder's files again.
  ShellLink engine;
  engine.target = links[1].second;
  ASSERT_EQ(SaveShellLink(folder + "\\QEL Engine.LNK", engine), kOk);
  EXPECT_EQ(tree.Read("share/desktop-directories/QEL.directory"), dressedUp);
  // No file with this ending may be left anywhere in the tree after the saves.
  for (const auto& file : std::filesystem::recursive_directory_iterator(tree.root()))
    EXPECT_FALSE(file.path().string().ends_with(".$$$")) << file.path();
}

TEST(Dde, NoProgramManagerAnswersUnlessATestProvidesOne) {
  DdeConversation conversation;
  EXPECT_FALSE(conversation.Open("ProgMan", ""));
  // A command on a conversation that did not open is refused, and the last check shows that it is
  // not kept for later either.
  EXPECT_FALSE(conversation.Execute("[CreateGroup(QEL)]"));
  struct Recorder : DdeServer {
    std::vector<std::string> commands;
    bool Execute(const ShortString& command) override {
      commands.push_back(command.str());
      return true;
    }
  } server;
  // The server is a local object registered by its address, so it has to be taken out again before
  // the test ends.
  RegisterDdeServer("ProgMan", &server);
  ASSERT_TRUE(conversation.Open("ProgMan", ""));
  EXPECT_TRUE(conversation.Execute("[CreateGroup(QEL)]"));
  conversation.Close();
  RegisterDdeServer("ProgMan", nullptr);
  EXPECT_EQ(server.commands, std::vector<std::string>{"[CreateGroup(QEL)]"});
}
