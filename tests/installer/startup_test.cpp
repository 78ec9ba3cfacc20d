// The installer's start-up: which starts are valid, where the medium is, and
// how its disks lie.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/gemevar.h"
#include "installer/setupvar.h"
#include "installer/startup.h"
#include "tests/installer/installer_fixture.h"

using installer_test::InstallerTest;

using StartUp = InstallerTest;

// Checks the two start-up steps: ScanParameters, which judges the command line and sets SourceDir,
// and FindDiskLayout, which reads the medium from there. Both leave results in globals, so the
// loops reset or overwrite these before a case. Parameters are compared in a canonical form
// without blanks and in capitals, so z q x passes as the token and D:\My Disk becomes D:\MYDISK,
// while an answer file's path keeps its spelling.
TEST_F(StartUp, TheTokenMakesTheStartAndTheLastDriveParameterTheSource) {
  struct Case {
    const char* what;
    std::vector<ShortString> parameters;
    bool valid;
    const char* sourceDir;
    const char* answerFile;  // null: no unattended run
  } cases[] = {
      {"as setup starts it", {"ZQX", "V30", "d:\\disk1\\"}, true, "D:\\DISK1", nullptr},
      {"in canonical form", {"z q x", "D:\\My Disk"}, true, "D:\\MYDISK", nullptr},
      {"the token inside a word", {"AZQXB"}, true, "", nullptr},
      {"no parameter with a drive", {"ZQX", "/X"}, true, "", nullptr},
      {"the last drive parameter counts", {"ZQX", "C:\\A", "/X", "d:\\b"}, true, "D:\\B", nullptr},
      {"no token", {"V30", "D:\\DISK1"}, false, "D:\\DISK1", nullptr},
      {"an answer file keeps its blanks and case",
       {"ZQX", "V30", "D:\\DISK1", "/answers=C:\\My Answers\\Site.ini"},
       true,
       "D:\\DISK1",
       "C:\\My Answers\\Site.ini"},
      {"an answer file holds no token for the start", {"/ANSWERS=C:\\ZQX.INI"}, false, "", "C:\\ZQX.INI"},
  };
  for (const Case& c : cases) {
    SourceDir.clear();
    const StartRequest request = ScanParameters(c.parameters);
    EXPECT_EQ(request.validStart, c.valid) << c.what;
    EXPECT_EQ(SourceDir, c.sourceDir) << c.what;
    EXPECT_EQ(request.unattended, c.answerFile != nullptr) << c.what;
    EXPECT_EQ(request.answerFile, c.answerFile != nullptr ? c.answerFile : "") << c.what;
    EXPECT_EQ(IniName, "QEL3.INI");
  }
}

TEST_F(StartUp, FindsTheLayoutOfTheDisks) {
  struct Case {
    const char* what;
    std::vector<std::string> labels;  // label files on the medium
    const char* sourceDir;
    bool diskDirMode;
    int diskCount;
  } cases[] = {
      {"disk directories, started in DISK1",
       {"DISK1/DISK.1", "DISK2/DISK.2", "DISK3/DISK.3", "DISK7/DISK.7"}, "D:\\DISK1", true, 7},
      {"disk directories at the root of the drive", {"DISK2/DISK.2"}, "D:", true, 7},
      {"one directory with DISK.2 to DISK.7, DISK.1 missing",
       {"ALL/DISK.2", "ALL/DISK.3", "ALL/DISK.4", "ALL/DISK.5", "ALL/DISK.6", "ALL/DISK.7"}, "D:\\ALL", false, 1},
      {"one directory without DISK.5: separate disks",
       {"ALL/DISK.1", "ALL/DISK.2", "ALL/DISK.3", "ALL/DISK.4", "ALL/DISK.6", "ALL/DISK.7"}, "D:\\ALL", false, 7},
      {"a diskette", {"DISK.1"}, "D:", false, 7},
      {"no medium named: the root of the current drive", {}, "", false, 7},
  };
  for (const Case& c : cases) {
    // Labels of the previous case would change the layout found. PutOnMedium makes the directory
    // again, except in the last case, which has no labels.
    std::filesystem::remove_all(tree.Host("MEDIUM"));
    for (const std::string& label : c.labels) PutOnMedium(label, "label");
    // A value that must be gone afterwards. Without it, the check for an empty InstallDir would
    // pass even if the start-up never cleared it.
    InstallDir = "C:\\OLD";
    StartFrom(c.sourceDir);
    EXPECT_EQ(DiskDirMode, c.diskDirMode) << c.what;
    EXPECT_EQ(DiskCount, c.diskCount) << c.what;
    // The labels are indexed by disk number, so the first disk is at 1 and not at 0.
    EXPECT_EQ(DiskLabels[1], "DISK.1");
    EXPECT_EQ(DiskLabels[7], "DISK.7");
    EXPECT_TRUE(InstallDir.empty()) << c.what;
  }
}
