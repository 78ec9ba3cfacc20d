/*
 * Calls ShowHelpTopic with QEL3.HLP first absent and then present, and checks through the scripted
 * UI and message boxes whether it reported the file or opened the viewer.
 */
#include "common/help_topic.h"

#include <gtest/gtest.h>

#include "common/gemevar.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scripted_ui.h"

using testing_support::DosTree;
using testing_support::ScriptedMessageBoxes;
using testing_support::ScriptedUi;

TEST(ShowHelpTopic, ProbesTheHelpFileThenOpensTheViewer) {
  DosTree tree;
  InstallDir = "C:\\QEL3";
  tree.MakeDir("QEL3");
  {
    ScriptedUi ui;
    ScriptedMessageBoxes boxes;
    ShowHelpTopic(380);
    EXPECT_TRUE(ui.helpFiles.empty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "C:\\QEL3\\QEL3.HLP could not be found!");
    EXPECT_EQ(boxes.boxes[0].caption, "I/O Error #2");
  }
  tree.Write("QEL3/QEL3.HLP", "help");
  ScriptedUi ui;
  ScriptedMessageBoxes boxes;
  // With the file in place, -1 still opens nothing. It shows no box either, since boxes must be
  // empty at the end.
  ShowHelpTopic(-1);
  EXPECT_TRUE(ui.helpFiles.empty());
  ShowHelpTopic(382);
  ASSERT_EQ(ui.helpFiles.size(), 1u);
  EXPECT_EQ(ui.helpFiles[0], tree.Host("QEL3/QEL3.HLP"));
  EXPECT_EQ(ui.helpContexts[0], 382);
  EXPECT_TRUE(boxes.boxes.empty());
  InstallDir.clear();
}
