// Where the two builds differ: the character set of names, and how a
// failure that ends the run is reported; and where they must not differ.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sorter/gateway_tree.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#ifndef _WIN32
#include "tests/support/x_display.h"
#endif

using sorter_testing::Build;
using sorter_testing::GatewayTree;
using sorter_testing::kBothBuilds;
using sorter_testing::ProgramName;

TEST(Builds, BothBuildsNameTheSameDirectoryByAnAccentedDirValue) {
  // QEL3.INI is ANSI: C9 is É, which is 90 in OEM. The DOS build took the
  // byte as OEM before, where C9 is ╔: a site that ran it alone may have that
  // directory, and then both builds go on using it.
  const std::string ansiDir = "GATES/CAF\xC3\x89";    // É
  const std::string legacyDir = "GATES/CAF\xE2\x95\x94";  // ╔
  struct Case {
    const char* what;
    std::vector<std::string> existing;
    std::string used;
  } cases[] = {
      {"no directory yet", {}, ansiDir},
      {"only the DOS build's old one", {legacyDir}, legacyDir},
      {"both", {legacyDir, ansiDir}, ansiDir},
  };
  for (const Case& c : cases) {
    for (Build first : kBothBuilds) {
      const Build second = first == Build::kDos ? Build::kWindows : Build::kDos;
      GatewayTree tree;
      for (const std::string& dir : c.existing) tree.dos().MakeDir("QEL3/" + dir);
      tree.WriteIni({"[CAFE]", "DIR=GATES\\CAF\xC9", "GATENAME=cafe.example"});
      tree.WriteMessage("M0000001.", {"201 a@cafe.example"}, 1);
      // Either build, then the other, then the first again: one entry.
      for (Build build : {first, second, first}) {
        EXPECT_EQ(tree.Run(build, {"*"}).status, 0) << c.what << " " << ProgramName(build);
      }
      for (const std::string& dir : {ansiDir, legacyDir}) {
        EXPECT_EQ(tree.Index(dir + "/M0000001.IDX"),
                  dir == c.used ? std::vector<std::int16_t>{1} : std::vector<std::int16_t>{})
            << c.what << ", " << ProgramName(first) << " first: " << dir;
      }
    }
  }
}

TEST(Builds, AMessageTheDosBuildDistributedIntoTheOldSpellingIsNotDistributedAgain) {
  for (Build build : kBothBuilds) {
    GatewayTree tree;
    tree.dos().MakeDir("QEL3/GATES/CAF\xC3\x89");
    tree.WriteIni({"[CAFE]", "DIR=GATES\\CAF\xC9", "GATENAME=cafe.example"});
    tree.WriteMessage("M0000001.", {"201 a@cafe.example"}, 1);
    tree.Write("GATES/CAF\xE2\x95\x94/M0000001.IDX", testing_support::Records16({1}));
    EXPECT_EQ(tree.Run(build, {"*"}).status, 0) << ProgramName(build);
    EXPECT_FALSE(tree.Exists("GATES/CAF\xC3\x89/M0000001.IDX")) << ProgramName(build);
  }
}

TEST(Builds, MessageNamesFoundBySearchReachTheirFilesInBothBuilds) {
  for (Build build : kBothBuilds) {
    GatewayTree tree("Gr\xC3\xBC\xC3\x9F");  // the installation directory "Grüß" too
    tree.WriteIni({"[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
    tree.WriteMessage("M\xC3\x9CLLER01.", {"201 a@example.com"}, 1);  // "MÜLLER01"
    EXPECT_EQ(tree.Run(build, {"*"}).status, 0) << ProgramName(build);
    EXPECT_EQ(tree.Index("GATES/SMTP/M\xC3\x9CLLER01.IDX"), std::vector<std::int16_t>{1}) << ProgramName(build);
    EXPECT_FALSE(tree.Exists("GATES/FILES/M\xC3\x9CLLER01.$$$")) << ProgramName(build);
  }
}

TEST(Builds, AFailureThatEndsTheRunIsReportedWithItsNumberAsExitStatus) {
  struct Case {
    const char* what;
    void (*prepare)(const GatewayTree&);
    std::vector<std::string> arguments;
    int status;
    const char* dosReport;
  } cases[] = {
      {"a missing character table",
       [](const GatewayTree& t) { std::filesystem::remove(t.Host("UNIX.OCV")); }, {}, 2,
       "Runtime error 2 at Reset(C:\\QEL3\\UNIX.OCV)\n"},
      {"a short character table", [](const GatewayTree& t) { t.Write("UNIX.ICV", std::string(255, 'x')); }, {"*"},
       100, "Runtime error 100 at Read(C:\\QEL3\\UNIX.ICV)\n"},
      {"no message store", [](const GatewayTree& t) { std::filesystem::remove_all(t.Host("GATES")); }, {"*"}, 3,
       "Runtime error 3 at FindFirst(GATES\\FILES\\*.MSG)\n"},
      {"a recipient and no INI file",
       [](const GatewayTree& t) {
         std::filesystem::remove(t.Host("QEL3.INI"));
         t.WriteMessage("M0000001.", {"201 a@example.com"}, 1);
       },
       {"*"}, 2, "Runtime error 2 at Reset(QEL3.INI)\n"},
  };
  for (const Case& c : cases) {
    for (Build build : kBothBuilds) {
      GatewayTree tree;
      tree.WriteIni({"[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
      c.prepare(tree);
      const auto run = tree.Run(build, c.arguments);
      EXPECT_EQ(run.status, c.status) << c.what << " " << ProgramName(build);
      EXPECT_EQ(run.output, build == Build::kDos ? std::string(c.dosReport)
                                                 : "QELWSORT: I/O error " + std::to_string(c.status) + "\n")
          << c.what << " " << ProgramName(build);
    }
  }
}

#ifndef _WIN32
// The desktop boxes of the Linux build: X displays, and the module beside the
// program that shows them.

TEST(Builds, TheWindowsBuildNeverWaitsOnABoxThatNobodyCanSee) {
  GatewayTree tree;
  std::filesystem::remove(tree.Host("UNIX.OCV"));
  // Not unattended: a display is named but cannot be reached, or there is none.
  for (const char* display : {"DISPLAY=:97", "DISPLAY="}) {
    const auto run = tree.Run(Build::kWindows, {"*"},
                              {"/usr/bin/timeout", "20", "/usr/bin/env", "-u", "QEL_UNATTENDED", "-u",
                               "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=", display});
    EXPECT_EQ(run.status, 2) << display << "\n" << run.output;
    EXPECT_EQ(run.output, "QELWSORT: I/O error 2\n") << display;
  }
}

TEST(Builds, TheWindowsBuildShowsItsBoxOnADesktopAndSaysWhyWhenItCannot) {
  const testing_support::XDisplay desktop;
  if (!desktop.Available()) GTEST_SKIP() << "no Xvfb or openbox";
  GatewayTree tree;
  std::filesystem::remove(tree.Host("UNIX.OCV"));
  testing_support::ScopedEnv attended("QEL_UNATTENDED", nullptr), display("DISPLAY", desktop.Name().c_str()),
      xcb("QT_QPA_PLATFORM", "xcb");
  {
    // The box waits for someone to press OK: the program is ended once it is seen.
    testing_support::ChildProcess program(sorter_testing::ProgramPath(Build::kWindows), {"*"},
                                          {.workDir = tree.Host(""), .mergeStderr = true});
    EXPECT_TRUE(desktop.SaveScreenWhenShown("QELWSORT", "qelwsort_desktop"));
  }
  // Its boxes are a module beside it; a copy of the program without one
  // reports on standard error, and says why.
  const std::filesystem::path alone = tree.Host("ALONE");
  std::filesystem::create_directory(alone);
  std::filesystem::copy_file(sorter_testing::ProgramPath(Build::kWindows), alone / "qelwsort");
  testing_support::ChildProcess program((alone / "qelwsort").string(), {"*"},
                                        {.workDir = tree.Host(""), .mergeStderr = true});
  const std::string output = program.ReadAll();
  EXPECT_EQ(program.Wait(), 2) << output;
  EXPECT_TRUE(output.starts_with("No message boxes on the desktop: ")) << output;
  EXPECT_NE(output.find("QELBOXES.DLL"), std::string::npos) << output;
  EXPECT_TRUE(output.ends_with("\nQELWSORT: I/O error 2\n")) << output;
}
#endif
