#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_ui.h"

using namespace plat;
using testing_support::DosTree;
using testing_support::ScriptedMessageBoxes;

using testing_support::ScopedEnv;

TEST(MessageBoxes, DefaultAnswers) {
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
  ScopedEnv attended("QEL_UNATTENDED", nullptr);
  ScriptedMessageBoxes boxes;
  boxes.Answer(IDNO);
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
  const int answer = ShowMessageBox("File access denied!\r\nCan not access C:\\QEL3\\QEL3.INI", "I/O error #5",
                                    MB_YESNO | MB_DEFBUTTON2);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(written, "I/O error #5: File access denied!\nCan not access C:\\QEL3\\QEL3.INI\n");
}

TEST(HelpViewer, IsFoundOnThePathAndXdgOpenGetsTheFileAlone) {
  struct Case {
    const char* what;
    const char* viewer;  // QEL_HELP_VIEWER; "%BIN%" stands for the directory on PATH; null: unset
    const char* program;  // the stand-in's name in that directory
    const char* word;     // a word of QEL_HELP_VIEWER's own before the file, or null
    bool context;         // the context number follows the file
  } cases[] = {
      {"the default", nullptr, "xdg-open", nullptr, false},
      {"xdg-open by its absolute path", "%BIN%/xdg-open", "xdg-open", nullptr, false},
      {"another viewer on PATH with a word of its own", "helpview --topic", "helpview", "--topic", true},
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
    if (const std::size_t at = viewer.find("%BIN%"); at != std::string::npos) viewer.replace(at, 5, bin);
    ScopedEnv configured("QEL_HELP_VIEWER", c.viewer != nullptr ? viewer.c_str() : nullptr);

    const std::string helpFile = tree.Host("QEL3/QEL3.HLP");
    ASSERT_TRUE(RunHelpViewer(helpFile, 384)) << c.what;
    std::vector<std::string> expected;
    if (c.word != nullptr) expected.push_back(c.word);
    expected.push_back(helpFile);
    if (c.context) expected.push_back("384");
    EXPECT_EQ(testing_support::AwaitLines(log), expected) << c.what;
  }
  ScopedEnv none("QEL_HELP_VIEWER", "no-such-viewer-anywhere");
  EXPECT_FALSE(RunHelpViewer("/tmp/QEL3.HLP", 380));
}

TEST(RunTimeError, ReportsOnTheConsoleAndInABox) {
  const RuntimeIoError error(3, "Reset(GATES\\PRIV.DB)");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReportRuntimeError(error), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 3 at Reset(GATES\\PRIV.DB)\n");
  ScopedEnv attended("QEL_UNATTENDED", nullptr);
  ScriptedMessageBoxes boxes;
  ReportIoErrorBox(error, "QELWSORT", true);
  ASSERT_EQ(boxes.boxes.size(), 1u);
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
  ScopedEnv old("QEL_WINVER", "3.51");
  EXPECT_EQ(GetWindowsVersion().major, 3);
  EXPECT_EQ(GetWindowsVersion().minor, 51);
}

TEST(ShellServices, FoldersFollowTheXdgPlaces) {
  DosTree tree;
  ScopedEnv data("XDG_DATA_HOME", tree.Host("share").c_str());
  ScopedEnv config("XDG_CONFIG_HOME", tree.Host("config").c_str());
  ScopedEnv home("HOME", tree.Host("home").c_str());
  tree.Write("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  EXPECT_EQ(ShellFolderPath("Programs"), "C:\\share\\applications");
  EXPECT_EQ(ShellFolderPath("Desktop"), "C:\\home\\Schreibtisch");
  EXPECT_EQ(ShellFolderPath("Templates"), "C:\\home\\Templates");
  EXPECT_EQ(ShellFolderPath("Startup"), "C:\\config\\autostart");
  EXPECT_EQ(ShellFolderPath("Fonts"), "C:\\share\\fonts");
  EXPECT_EQ(ShellFolderPath("NetHood"), "");
}

TEST(ShellServices, LinksAreDesktopEntries) {
  DosTree tree;
  tree.Write("QEL3/LAUNCH.EXE", "");
  tree.MakeDir("MENU/QEL");
  ShellLink link;
  link.target = "C:\\QEL3\\LAUNCH.EXE";
  link.workingDirectory = "C:\\QEL3";
  link.iconFile = link.target;
  link.setIcon = true;
  link.arguments = "INI=$HOME 100%";
  ASSERT_EQ(SaveShellLink("C:\\MENU\\QEL\\QEL StartDeck.LNK", link), kOk);
  const std::string host = tree.Host("QEL3/LAUNCH.EXE");
  EXPECT_EQ(tree.Read("MENU/QEL/QEL StartDeck.desktop"),
            "[Desktop Entry]\nType=Application\nName=QEL StartDeck\nExec=\"" + host + "\" \"INI=\\$HOME 100%%\"\nPath=" +
                tree.Host("QEL3") + "\nIcon=" + host + "\nTerminal=false\n");
  EXPECT_EQ(SaveShellLink("C:\\NOWHERE\\X.LNK", link), kPathNotFound);
}

TEST(Dde, NoProgramManagerAnswersUnlessATestProvidesOne) {
  DdeConversation conversation;
  EXPECT_FALSE(conversation.Open("ProgMan", ""));
  EXPECT_FALSE(conversation.Execute("[CreateGroup(QEL)]"));
  struct Recorder : DdeServer {
    std::vector<std::string> commands;
    bool Execute(const ShortString& command) override {
      commands.push_back(command.str());
      return true;
    }
  } server;
  RegisterDdeServer("ProgMan", &server);
  ASSERT_TRUE(conversation.Open("ProgMan", ""));
  EXPECT_TRUE(conversation.Execute("[CreateGroup(QEL)]"));
  conversation.Close();
  RegisterDdeServer("ProgMan", nullptr);
  EXPECT_EQ(server.commands, std::vector<std::string>{"[CreateGroup(QEL)]"});
}
