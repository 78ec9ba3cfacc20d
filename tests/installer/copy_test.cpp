// The copy of the distribution: the tree copy of one disk, its gauges, a
// cancel, faults in the middle of a file, and the disk loops of the three
// layouts with their prompts.
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/file_probe.h"
#include "common/file_utilities.h"
#include "common/gemevar.h"
#include "installer/copy_tree.h"
#include "installer/disk_copy.h"
#include "installer/setupvar.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "platform/io_error.h"
#include "tests/installer/installer_fixture.h"
#include "tests/support/disk_fault.h"
#include "tests/support/forked.h"
#include "tests/support/manual_clock.h"

using installer_test::InstallerTest;
using installer_test::kMediumDate;
using installer_test::kOlderDate;
using installer_test::RecordingUi;
using installer_test::RecordingWindow;

namespace {

constexpr std::int64_t kBlock = 2048;
// A gauge stops at its maximum, so a small range would hide any surplus. With this one, Progress()
// is the plain sum of what the copy reported.
constexpr std::int64_t kRoom = 1'000'000'000;  // a range the test never fills

// What the gauges move on for a copied file: 2048 a block, the short last
// block included.
std::int64_t CopiedBlocks(std::int64_t size) { return (size / kBlock + 1) * kBlock; }

// The fixture for two levels of the copy. CopyOneTree calls CopyTree on a single directory with
// the fixture's own window; StartCopyFrom prepares the globals for CopyDistribution, which loops
// over the disks and takes a RecordingUi. CopyTree has no parameter for the target: it works from
// the global InstallDir, so the tests put that back to InstallRoot before they copy again.
class Copy : public InstallerTest {
 protected:
  Copy() {
    InstallDir = InstallRoot = "C:\\QEL3";
    ForceDirectory(InstallDir, false);
  }
  // The start-up from the medium, then the target as the run sets it.
  void StartCopyFrom(const char* sourceDir) {
    StartFrom(sourceDir);
    // Set after StartFrom, so that the start-up has no say in where the copy goes.
    InstallDir = InstallRoot;
  }
  // The copy of one disk's tree, "Installation" counting bytes.
  void CopyOneTree(const char* src) {
    // In this mode the installation gauge moves with the bytes of the files. With separate disks
    // the flag is false and the same gauge counts disks.
    DiskDirMode = true;
    window.thisDisk.SetMaxValue(kRoom);
    window.installation.SetMaxValue(kRoom);
    CopyTree(src, ListTree(src), window);
  }
  RecordingWindow window;
};

// A pump whose every look at the messages finds one: the user's click.
class ClickingPump : public plat::MessagePump {
 public:
  // The pump registers itself for as long as it lives, and its end leaves no pump at all rather
  // than an earlier one, so two of them must not overlap. onClick has to be set before the first
  // dispatch, since calling an empty std::function throws.
  ClickingPump() { plat::SetPump(this); }
  ~ClickingPump() override { plat::SetPump(nullptr); }
  bool DispatchOne() override {
    onClick();
    return true;
  }
  void DispatchAll() override { onClick(); }
  void WaitForMessage(std::uint32_t) override {}
  std::function<void()> onClick;
};

}  // namespace

TEST_F(Copy, CopiesWhatIsNewerIntoTheSamePlacesAndNoLabelFiles) {
  PutOnMedium("SRC/NEW.TXT", std::string(5000, 'n'));
  PutOnMedium("SRC/SAME.TXT", "medium");
  // Equal dates mean there is nothing to copy. The contents differ on purpose, to show which of
  // the two files is there afterwards.
  PutOnTarget("QEL3/SAME.TXT", "installed", kMediumDate);
  PutOnMedium("SRC/OLDER.TXT", "medium");
  PutOnTarget("QEL3/OLDER.TXT", "installed", kOlderDate);
  PutOnMedium("SRC/MIXED.TXT", "medium");
  PutOnTarget("QEL3/mixed.txt", "installed", kMediumDate);  // the same file, in any case
  PutOnMedium("SRC/NEWER.TXT", "medium", kOlderDate);
  PutOnTarget("QEL3/NEWER.TXT", "installed", kMediumDate);
  PutOnMedium("SRC/LOCKED.TXT", "medium");
  PutOnTarget("QEL3/LOCKED.TXT", "installed", kOlderDate);
  // The medium's file is newer, so the copy would replace this one, but the target is read-only.
  // It has to stay as it is, without an error and without a message box.
  ASSERT_EQ(plat::Win32().SetAttributes("C:\\QEL3\\LOCKED.TXT", plat::kAttrReadOnly), 0);
  PutOnMedium("SRC/EMPTY.TXT", "");
  // A leading dot keeps a directory out, as with .GIT below, but not a file.
  PutOnMedium("SRC/.PROFILE", "a hidden file");
  PutOnMedium("SRC/DISK.1", "label");
  // Label files are known by more than the start of the name: this one has DISK. in the middle and
  // is left out as well.
  PutOnMedium("SRC/README.DISK.TXT", "not installed either");
  PutOnMedium("SRC/SUB/DEEP/X.TXT", "deep");
  PutOnMedium("SRC/.GIT/CONFIG", "a directory left out");

  CopyOneTree("D:\\SRC");

  // A null content differs from an empty one: EMPTY.TXT must exist with no bytes in it. The pair
  // mixed.txt and MIXED.TXT proves that the installed file was found under its own spelling and
  // that no second file was made beside it.
  struct Expected {
    const char* target;
    const char* content;  // null: not there
  } expected[] = {
      {"QEL3/SAME.TXT", "installed"}, {"QEL3/OLDER.TXT", "medium"},   {"QEL3/NEWER.TXT", "installed"},
      {"QEL3/mixed.txt", "installed"}, {"QEL3/MIXED.TXT", nullptr},
      {"QEL3/LOCKED.TXT", "installed"}, {"QEL3/EMPTY.TXT", ""},       {"QEL3/.PROFILE", "a hidden file"},
      {"QEL3/SUB/DEEP/X.TXT", "deep"}, {"QEL3/DISK.1", nullptr},       {"QEL3/README.DISK.TXT", nullptr},
      {"QEL3/.GIT", nullptr},
  };
  for (const Expected& e : expected) {
    if (e.content == nullptr) {
      EXPECT_FALSE(tree.Exists(e.target)) << e.target;
    } else {
      EXPECT_EQ(tree.Read(e.target), e.content) << e.target;
    }
  }
  EXPECT_EQ(tree.Read("QEL3/NEW.TXT"), std::string(5000, 'n'));
  // The copy passes on the medium's date. The next run depends on that, since it compares dates to
  // decide what it may skip.
  for (const char* copied : {"QEL3/NEW.TXT", "QEL3/OLDER.TXT", "QEL3/SUB/DEEP/X.TXT", "QEL3/EMPTY.TXT"})
    EXPECT_EQ(StampOf(copied), kMediumDate) << copied;
  // The walk went down into SUB and DEEP and must come back, or a following disk would land in a
  // subdirectory.
  EXPECT_EQ(InstallDir, "C:\\QEL3");
  EXPECT_EQ(window.thisDisk.Progress(), kRoom);  // the disk is done
  // Copied files move the gauges by their blocks, files left as they are by
  // their sizes, a target that cannot be written not at all.
  const std::int64_t moved = CopiedBlocks(5000) + CopiedBlocks(6) + CopiedBlocks(0) + CopiedBlocks(13) +
                             CopiedBlocks(4) + std::int64_t{6} /* SAME */ + 6 /* MIXED */ + 6 /* NEWER */;
  // 5000 bytes give 6144, and the four small copies OLDER, EMPTY, .PROFILE and X give 2048 each,
  // which makes 14336. The three files left as they are add 6 each, so 14354 in all. LOCKED adds
  // nothing.
  EXPECT_EQ(window.installation.Progress(), moved);
  EXPECT_NE(std::find(window.sources.begin(), window.sources.end(), "D:\\SRC\\SUB\\DEEP\\X.TXT"),
            window.sources.end());
  EXPECT_NE(std::find(window.destinations.begin(), window.destinations.end(), "C:\\QEL3\\SUB\\DEEP\\X.TXT"),
            window.destinations.end());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Copy, ACancelStopsAfterTheBlockInProgressAndDropsTheUnfinishedFile) {
  PutDiskDirectories();
  PutOnMedium("DISK1/BIG.DAT", std::string(200 * kBlock, 'b'));
  StartCopyFrom("D:\\DISK1");
  testing_support::ManualClock clock(2024, 5, 6, 12, 0, 0);
  ClickingPump pump;
  RecordingUi ui;
  std::int64_t atCancel = -1;
  // atCancel is both the record and the guard: once it holds a value of 0 or more, later clicks do
  // nothing. The limit of 20 blocks is 40960 bytes, well inside the 409600 of BIG.DAT, so the
  // cancel falls in the middle of the file.
  pump.onClick = [&] {
    // The user confirms a cancel once BIG.DAT is under way.
    if (atCancel < 0 && ui.window.thisDisk.Progress() > 20 * kBlock) {
      CancelRequested = true;
      atCancel = ui.window.installation.Progress();
    }
  };
  // A cancel still returns true; CancelRequested is what tells it from a finished copy. False is
  // the result when the user gives up at a disk prompt.
  EXPECT_TRUE(CopyDistribution(ui, ui.window));
  ASSERT_GE(atCancel, 0);
  EXPECT_TRUE(CancelRequested);
  EXPECT_EQ(ui.window.installation.Progress(), atCancel);  // nothing after the block in progress
  EXPECT_FALSE(tree.Exists("QEL3/BIG.DAT"));                // a later run copies it afresh
  // Disk 1 was the only one begun, so the loop looks at the cancel before it goes on to the next
  // disk.
  EXPECT_EQ(ui.disks, std::vector<int>{1});
  EXPECT_FALSE(tree.Exists("QEL3/FILE2.DAT"));
}

TEST_F(Copy, AFaultInTheMiddleOfAFileEndsTheCopyWithItsCode) {
  PutOnMedium("SRC/BIG.DAT", std::string(3 << 20, 'b'));  // three host blocks of the copy
  using testing_support::DiskFault;
  struct Case {
    const char* what;
    DiskFault fault;
    int code;
  } cases[] = {
      {"a read fault", DiskFault::kReadError, plat::kReadFault},
      {"a write fault", DiskFault::kWriteError, plat::kWriteFault},
      {"a full disk", DiskFault::kFull, plat::kWriteFault},
  };
  for (const Case& c : cases) {
    // The fault lasts for one round of the loop, so each case starts with a count of its own.
    const testing_support::ScopedDiskFault fault(c.fault, 1);  // the first host block goes through
    try {
      CopyOneTree("D:\\SRC");
      // Without this line a copy that swallowed the fault would pass the test.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const plat::RuntimeIoError& error) {
      EXPECT_EQ(error.code(), c.code) << c.what;
      EXPECT_NE(error.place().find("BIG.DAT"), std::string::npos) << c.what << ": " << error.place();
    }
    // This matters to the next case too: a BIG.DAT left here with the medium's date would be
    // skipped, and the fault would never be met.
    EXPECT_FALSE(tree.Exists("QEL3/BIG.DAT")) << c.what;
    // The exception can leave InstallDir wherever the walk stood, and the next case has to start
    // from the root again.
    InstallDir = InstallRoot;
  }
}

TEST_F(Copy, DiskDirectoriesAreCopiedOneAfterAnotherWithoutPrompts) {
  PutDiskDirectories();
  PutOnMedium("DISK3/SUB/IN.TXT", "in a subdirectory");
  StartCopyFrom("D:\\DISK1");
  RecordingUi ui;
  EXPECT_TRUE(CopyDistribution(ui, ui.window));
  EXPECT_EQ(ui.disks, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(ui.prompt.captions.empty());
  EXPECT_EQ(ui.window.shown, 1);
  // The installation gauge spans all disks, so its range is the size of the whole medium. The
  // other gauge gets a new range for each disk and ends with that of disk 7.
  EXPECT_EQ(ui.window.installation.MaxValue(), DirectoryTreeSize("D:\\", "*.*"));
  EXPECT_EQ(ui.window.thisDisk.MaxValue(), DirectoryTreeSize("D:\\DISK7", "*.*"));
  for (int n = 1; n <= 7; ++n) EXPECT_TRUE(tree.Exists("QEL3/FILE" + std::to_string(n) + ".DAT")) << n;
  EXPECT_EQ(tree.Read("QEL3/SUB/IN.TXT"), "in a subdirectory");
  // The start was in D:\DISK1. The run moves up to the parent, from where the directories of all
  // disks can be reached.
  EXPECT_EQ(SourceDir, "D:");
  EXPECT_EQ(InstallDir, InstallRoot);
}

TEST_F(Copy, SeparateDisksArePromptedForUntilTheirLabelIsThere) {
  // Disks 1 to 4 have their labels in the starting directory and are taken from there without a
  // question. Disk 5 is the first one missing, and B then serves disks 5 to 7.
  for (int n = 1; n <= 4; ++n) PutOnMedium("A/DISK." + std::to_string(n), "label");
  PutOnMedium("A/FIRST.DAT", "on the first disks");
  for (int n = 5; n <= 7; ++n) PutOnMedium("B/DISK." + std::to_string(n), "label");
  PutOnMedium("B/LAST.DAT", "on the last disks");
  tree.MakeDir("MEDIUM/WRONG");
  StartCopyFrom("D:\\A");
  ASSERT_FALSE(DiskDirMode);
  ASSERT_EQ(DiskCount, 7);
  RecordingUi ui;
  // The first path exists but has no label, so it is refused and the same disk is asked for again.
  // The second has a trailing backslash, which is gone from SourceDir afterwards, while the case
  // stays as typed.
  ui.prompt.answers = {{true, "D:\\WRONG"}, {true, "d:\\b\\"}};

  EXPECT_TRUE(CopyDistribution(ui, ui.window));
  EXPECT_EQ(ui.prompt.captions, std::vector<std::string>(2, "Insert QEL Disk 5 in drive:"));
  // Each prompt offers the path tried last, even one that was just refused.
  EXPECT_EQ(ui.prompt.texts, (std::vector<std::string>{"D:\\A", "D:\\WRONG"}));
  EXPECT_EQ(installer_test::BoxTexts(boxes), std::vector<std::string>{"Error: That is not QEL Disk 5"});
  EXPECT_EQ(uiSeams.beeps, 2);
  EXPECT_EQ(SourceDir, "d:\\b");  // later disks are looked for there first
  // The gauge counts disks: a range of 8, at n after disk n.
  EXPECT_EQ(ui.installationRange, std::vector<std::int64_t>(7, 8));
  EXPECT_EQ(ui.installationAtDisk, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ui.window.installation.Progress(), 7);
  EXPECT_EQ(tree.Read("QEL3/FIRST.DAT"), "on the first disks");
  EXPECT_EQ(tree.Read("QEL3/LAST.DAT"), "on the last disks");
}

TEST_F(Copy, GivingUpAtADiskPromptIsAskedOnce) {
  PutOnMedium("A/DISK.1", "label");
  StartCopyFrom("D:\\A");
  RecordingUi ui;
  // The prompt is cancelled twice. The answer No to the first question brings the same prompt
  // back, and Yes to the second ends the copy. Each cancel must raise one question, hence two
  // boxes and not more.
  ui.prompt.answers = {{false, ""}, {false, ""}};
  boxes.Answer(plat::IDNO);   // not yet
  boxes.Answer(plat::IDYES);  // now
  EXPECT_FALSE(CopyDistribution(ui, ui.window));
  EXPECT_EQ(ui.prompt.captions, std::vector<std::string>(2, "Insert QEL Disk 2 in drive:"));
  EXPECT_EQ(installer_test::BoxTexts(boxes),
            std::vector<std::string>(2, "Error: Cancel Installation?"));
  EXPECT_EQ(boxes.boxes[0].style, plat::MB_YESNO | plat::MB_ICONQUESTION);
}

TEST_F(Copy, OneWalkGivesTheRangeAPlainSearchAddsUpAndTheCopyTakesHiddenFilesToo) {
  PutOnMedium("SRC/SEEN.TXT", "12345");
  PutOnMedium("SRC/HIDDEN.TXT", "hidden");
  PutOnMedium("SRC/SYSTEM.SYS", "system");
  PutOnMedium("SRC/SECRET/IN.TXT", "in a hidden directory");
  PutOnMedium("SRC/SUB/DISK.2", "label");
  PutOnMedium("SRC/.GIT/CONFIG", "left out");
  const std::pair<const char*, const char*> marks[] = {
      {"SRC/HIDDEN.TXT", "0x2"}, {"SRC/SYSTEM.SYS", "0x4"}, {"SRC/SECRET", "0x2"}};
  // The attribute is stored as text, and the length of 3 takes in "0x2" without its closing zero.
  // The test needs a file system that accepts user attributes.
  for (const auto& [file, bits] : marks)
    ASSERT_EQ(::setxattr(tree.Host(std::string("MEDIUM/") + file).c_str(), "user.DOSATTRIB", bits, 3, 0), 0);

  const ListedTree listed = ListTree("D:\\SRC");
  // The listing holds hidden and system files because CopyTree needs them, but TreeSize must leave
  // them out of the sum, as the plain search does. The gauge's range is therefore smaller than
  // what gets copied.
  EXPECT_EQ(TreeSize(listed), DirectoryTreeSize("D:\\SRC", "*.*"));
  EXPECT_EQ(TreeSize(listed), 5 + 5);  // SEEN.TXT and the label
  DiskDirMode = true;
  window.thisDisk.SetMaxValue(kRoom);
  window.installation.SetMaxValue(kRoom);
  CopyTree("D:\\SRC", listed, window);
  EXPECT_EQ(tree.Read("QEL3/HIDDEN.TXT"), "hidden");
  EXPECT_EQ(tree.Read("QEL3/SYSTEM.SYS"), "system");
  EXPECT_EQ(tree.Read("QEL3/SECRET/IN.TXT"), "in a hidden directory");
  // The directory is made although its only file is a label and stays behind.
  EXPECT_TRUE(tree.Exists("QEL3/SUB"));
  EXPECT_FALSE(tree.Exists("QEL3/SUB/DISK.2"));
  EXPECT_FALSE(tree.Exists("QEL3/.GIT"));
}

TEST_F(Copy, OneDirectoryIsCopiedOnceCountingBytes) {
  // With the labels of the other disks all in one directory, a single pass as disk 1 covers
  // everything.
  for (int n = 2; n <= 7; ++n) PutOnMedium("ALL/DISK." + std::to_string(n), "label");
  PutOnMedium("ALL/ONLY.DAT", std::string(3000, 'o'));  // and no DISK.1
  StartCopyFrom("D:\\ALL");
  RecordingUi ui;
  EXPECT_TRUE(CopyDistribution(ui, ui.window));
  EXPECT_EQ(ui.disks, std::vector<int>{1});
  // The labels are counted although they are not copied: 3000 bytes and six labels of 5 make 3030.
  // The copy of ONLY.DAT alone reports 4096, so the gauge stops at its maximum.
  EXPECT_EQ(ui.window.installation.MaxValue(), 3000 + 6 * 5);
  EXPECT_EQ(ui.window.installation.Progress(), ui.window.installation.MaxValue());  // 4096 for 3000 bytes
  EXPECT_EQ(tree.Read("QEL3/ONLY.DAT"), std::string(3000, 'o'));
}

namespace {

// The copies that a copy leaves beside its targets while it runs.
std::vector<std::string> CopiesLeftIn(const std::string& hostDirectory) {
  std::vector<std::string> left;
  // The search goes through the subdirectories as well, since a copy in progress lies next to its
  // target and not in one common place.
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(hostDirectory))
    if (plat::IsReplacementName(entry.path().filename().string(), plat::kCopyReplacementBase))
      left.push_back(entry.path().string());
  return left;
}

}  // namespace

TEST_F(Copy, ACopyKilledInTheMiddleLeavesNoFileCutShortAndTheNextCopiesItWhole) {
  const std::string big(3 << 20, 'b');  // three host blocks of the copy
  PutOnMedium("SRC/BIG.DAT", big);
  PutOnMedium("SRC/SUB/SAME.TXT", "same");
  // The first round has no BIG.DAT on the target, the second an older one. The kill must leave
  // nothing under that name in the first and the old file untouched in the second.
  for (const bool earlier : {false, true}) {
    // Clears what the first round installed, or the second would find BIG.DAT already up to date.
    std::filesystem::remove_all(tree.Host("QEL3"));
    PutOnTarget("QEL3/SUB/SAME.TXT", "same", kMediumDate);
    // What an earlier run killed in SUB left: nothing is copied there now.
    PutOnTarget("QEL3/SUB/QELCOPY.$$$", "half a file", kOlderDate);
    if (earlier) PutOnTarget("QEL3/BIG.DAT", "the version before", kOlderDate);
    // Killed as the second host block of BIG.DAT goes to the disk.
    const int end = testing_support::RunForked([&] {
      const testing_support::ScopedDiskFault killed(testing_support::DiskFault::kKilled, 1);
      CopyOneTree("D:\\SRC");
    });
    // A child ended by a signal is reported as 128 plus its number, here 137. Any other value
    // would mean that the copy finished or failed before the kill.
    ASSERT_EQ(end, 128 + SIGKILL) << earlier;
    EXPECT_EQ(tree.Exists("QEL3/BIG.DAT"), earlier);
    if (earlier) {
      EXPECT_EQ(tree.Read("QEL3/BIG.DAT"), "the version before");
      EXPECT_EQ(StampOf("QEL3/BIG.DAT"), kOlderDate);
    }

    InstallDir = InstallRoot;
    CopyOneTree("D:\\SRC");
    EXPECT_EQ(tree.Read("QEL3/BIG.DAT"), big) << earlier;
    EXPECT_EQ(StampOf("QEL3/BIG.DAT"), kMediumDate) << earlier;
    // Both leftovers must be gone: the one of the killed copy next to BIG.DAT and the old one in
    // SUB, where this run copies nothing.
    EXPECT_EQ(CopiesLeftIn(tree.Host("QEL3")), std::vector<std::string>()) << earlier;
  }
}

TEST_F(Copy, LinksOutOfTheMediumAreLeftAndNoDirectoryIsEnteredTwice) {
  PutOnMedium("SRC/PLAIN.TXT", "plain");
  PutOnMedium("SRC/REAL/A.TXT", "a");
  tree.Write("OUTSIDE/SECRET.TXT", "not on the medium");
  std::filesystem::resize_file(tree.Host("OUTSIDE/SECRET.TXT"), 1 << 30);  // a gigabyte that costs no disk
  const auto link = [&](const std::string& to, const char* at) {
    std::filesystem::create_symlink(to, tree.Host(std::string("MEDIUM/SRC/") + at));
  };
  // Four links lead off the medium: two to directories, two to one file, by an absolute and by a
  // relative path. The relative one climbs from REAL over SRC and MEDIUM to the root of the tree.
  link("/etc", "ETC");
  link(tree.Host("OUTSIDE"), "OUTDIR");
  link(tree.Host("OUTSIDE/SECRET.TXT"), "SECRET.TXT");
  link("../../../OUTSIDE/SECRET.TXT", "REAL/SECRET.TXT");
  link(".", "LOOP");
  link("..", "REAL/UP");
  link("../ALIAS", "REAL/BACK");  // the link below leads here: a loop through two links
  link("REAL", "ALIAS");          // followed, once
  link("REAL/A.TXT", "ALIAS.TXT");
  link("nowhere", "DANGLING.TXT");

  DiskDirMode = true;
  // The child reports through its exit status whether the sum was right: 5 for PLAIN.TXT and 1
  // each for REAL/A.TXT, ALIAS/A.TXT and ALIAS.TXT. One followed link to the big file would add a
  // gigabyte. _exit ends the child at once, without the test program's own clean-up.
  const int end = testing_support::RunForked([&] {
    const ListedTree listed = ListTree("D:\\SRC");
    window.thisDisk.SetMaxValue(kRoom);
    window.installation.SetMaxValue(kRoom);
    CopyTree("D:\\SRC", listed, window);
    ::_exit(TreeSize(listed) == 5 + 1 + 1 + 1 ? 0 : 1);
  });
  ASSERT_EQ(end, 0) << "the walk did not end, or counted what it did not copy";
  std::set<std::string> installed;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Host("QEL3")))
    installed.insert(std::filesystem::relative(entry.path(), tree.Host("QEL3")).string());
  // The whole set is compared, so a surplus entry fails as well as a missing one. Links that are
  // followed arrive as files and directories of their own; LOOP, UP, BACK and the dangling link
  // leave no trace.
  EXPECT_EQ(installed, (std::set<std::string>{"PLAIN.TXT", "REAL", "REAL/A.TXT", "ALIAS", "ALIAS/A.TXT", "ALIAS.TXT"}));
  EXPECT_EQ(tree.Read("QEL3/ALIAS.TXT"), "a");
  EXPECT_EQ(tree.Read("QEL3/ALIAS/A.TXT"), "a");
}
