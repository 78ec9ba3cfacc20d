/*
 * Exercises the copy that keeps a file's date, deletion by mask, the size of a directory tree and
 * the change of directory. The tests lay out files in a DosTree, call the functions with DOS paths
 * under C:\, and check the outcome through the tree or plat::Win32(). Two kinds of copy failure
 * are kept apart: a copy that cannot start returns false, while one that breaks off midway raises
 * RuntimeIoError.
 */
#include "common/file_utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/time_helpers.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/sequential_copy.h"
#include "tests/support/child_process.h"
#include "tests/support/disk_fault.h"
#include "tests/support/dos_tree.h"

using testing_support::DosTree;

namespace {

// A fixed stamp in the past, so that a copy stamped with the time of its writing fails the date
// check. DOS counts the year from 1980 in the top seven bits; 1997 gives 17, which leaves the sign
// bit clear for the signed comparison with GetFileDate.
const std::uint32_t kMarch1997 = plat::PackDosTime({1997, 3, 1, 10, 0, 0});

// The attributes but the archive bit, which Windows sets on every file it
// writes (Wine on every file) and no copy here is about.
std::uint8_t Attributes(const char* path) {
  // No test expects this value, so a call that fails without writing it cannot pass for
  // kAttrNormal.
  std::uint8_t attributes = 0xFF;
  EXPECT_EQ(plat::Win32().GetAttributes(path, attributes), 0) << path;
  return attributes & ~plat::kAttrArchive;
}

}  // namespace

TEST(CopyFileKeepDate, OverwritesAProtectedTargetAndKeepsTheDate) {
  DosTree tree;
  const std::string content(5000, 'q');  // more than two blocks
  tree.Write("SRC/INSTL32.EXE", content);
  tree.Write("WINDOWS/INSTL32.EXE", "old copy");
  SetFileDate("C:\\SRC\\INSTL32.EXE", kMarch1997);
  // Read-only would refuse the overwrite. The copy takes both bits off the target and does not put
  // them back, as the kAttrNormal check below shows.
  ASSERT_EQ(plat::Win32().SetAttributes("C:\\WINDOWS\\INSTL32.EXE", plat::kAttrReadOnly | plat::kAttrHidden), 0);

  EXPECT_TRUE(CopyFileKeepDate("C:\\SRC\\INSTL32.EXE", "C:\\WINDOWS\\INSTL32.EXE"));
  EXPECT_EQ(tree.Read("WINDOWS/INSTL32.EXE"), content);
  EXPECT_EQ(Attributes("C:\\WINDOWS\\INSTL32.EXE"), plat::kAttrNormal);
  EXPECT_EQ(GetFileDate("C:\\WINDOWS\\INSTL32.EXE"), static_cast<std::int32_t>(kMarch1997));

  // An empty source has no block to copy, yet the target must still be created and the result be
  // true.
  tree.Write("EMPTY.TXT", "");
  EXPECT_TRUE(CopyFileKeepDate("C:\\EMPTY.TXT", "C:\\COPY.TXT"));
  EXPECT_EQ(tree.Read("COPY.TXT"), "");
}

TEST(CopyFileKeepDate, ACopyThatCannotBeMadeGivesFalseAndLeavesTheFiles) {
  DosTree tree;
  tree.Write("SRC.TXT", std::string(3000, 's'));
  tree.Write("TARGET.TXT", "target");
  ASSERT_EQ(plat::Win32().SetAttributes("C:\\TARGET.TXT", plat::kAttrReadOnly), 0);

  EXPECT_FALSE(CopyFileKeepDate("C:\\MISSING.TXT", "C:\\TARGET.TXT"));
  EXPECT_EQ(tree.Read("TARGET.TXT"), "target");
  EXPECT_EQ(Attributes("C:\\TARGET.TXT"), plat::kAttrNormal);  // cleared all the same
  EXPECT_FALSE(CopyFileKeepDate("C:\\SRC.TXT", "C:\\NODIR\\TARGET.TXT"));

  // Another program keeps the target from being written.
  testing_support::ChildProcess holder(SHARE_HOLDER, {"C:\\TARGET.TXT", "0x20"});
  // Waits for the child to report its open; otherwise the copy could run first and succeed. The
  // read-only bit went with the first call, so it is the child's hold that refuses this copy.
  ASSERT_EQ(holder.ReadLine(), "opened");
  EXPECT_FALSE(CopyFileKeepDate("C:\\SRC.TXT", "C:\\TARGET.TXT"));
  EXPECT_EQ(tree.Read("TARGET.TXT"), "target");
  EXPECT_FALSE(tree.Exists("QELCOPY.$$$"));
}

TEST(CopyFileKeepDate, ACopyThatBreaksOffIsRaisedAndTheTargetStaysAsItWas) {
  using testing_support::DiskFault;
  struct Case {
    const char* what;
    DiskFault fault;
    int code;
  } cases[] = {
      {"a full disk cuts a write short", DiskFault::kFull, plat::kWriteFault},
      {"a write fails", DiskFault::kWriteError, plat::kWriteFault},
      {"a read fails", DiskFault::kReadError, plat::kReadFault},
  };
  for (const Case& c : cases) {
    DosTree tree;
    // More than one host block of the copy, the first of which goes through.
    tree.Write("SRC.TXT", std::string(plat::SequentialCopy::kDefaultHostBlock + 3000, 's'));
    tree.Write("TARGET.TXT", "target");
    // Stays 0 when nothing is raised, so a copy that merely returned false fails the check of the
    // code.
    int code = 0;
    try {
      // The fault strikes after one host block, that is, at the remaining 3000 bytes of the
      // source. It ends with the try block, so the checks below read the tree undisturbed.
      const testing_support::ScopedDiskFault fault(c.fault, 1);
      CopyFileKeepDate("C:\\SRC.TXT", "C:\\TARGET.TXT");
    } catch (const plat::RuntimeIoError& e) {
      code = e.code();
    }
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(tree.Read("TARGET.TXT"), "target") << c.what;
    // Looks for the extension rather than one name, so a work file left in the root under another
    // name is found too.
    for (const auto& entry : std::filesystem::directory_iterator(tree.root()))
      EXPECT_FALSE(entry.path().extension() == ".$$$") << c.what << ": " << entry.path();
  }
}

TEST(DeleteFiles, DeletesMatchingNormalFilesOnly) {
  DosTree tree;
  tree.Write("TMP/A.$$$", "");
  tree.Write("TMP/B.$$$", "");
  tree.Write("TMP/.H.$$$", "");  // hidden
  tree.Write("TMP/KEEP.TXT", "");
  tree.MakeDir("TMP/DIR.$$$");
  tree.Write("HERE.TXT", "");
  tree.Write("OTHER.TXT", "");
  // Read-only does not save a file from the mask, so B.$$$ goes. The hidden file and the directory
  // match the mask as well, but must stay.
  ASSERT_EQ(plat::Win32().SetAttributes("C:\\TMP\\B.$$$", plat::kAttrReadOnly), 0);

  DeleteFiles("C:\\TMP\\*.$$$");
  EXPECT_FALSE(tree.Exists("TMP/A.$$$"));
  EXPECT_FALSE(tree.Exists("TMP/B.$$$"));
  EXPECT_TRUE(tree.Exists("TMP/.H.$$$"));
  EXPECT_TRUE(tree.Exists("TMP/KEEP.TXT"));
  EXPECT_TRUE(tree.Exists("TMP/DIR.$$$"));

  // Lower case on purpose: DOS names match without regard to case.
  DeleteFiles("here.txt");  // a bare name: the current directory
  EXPECT_FALSE(tree.Exists("HERE.TXT"));
  EXPECT_TRUE(tree.Exists("OTHER.TXT"));
  DeleteFiles("C:\\NODIR\\*.*");  // nothing to do, nothing reported
}

TEST(DirectoryTreeSize, AddsTheFilesOfEveryDepth) {
  DosTree tree;
  tree.Write("QEL3/QEL3.INI", std::string(10, 'x'));
  tree.Write("QEL3/GATES/GROUP.DB", std::string(1281, 'x'));
  tree.Write("QEL3/GATES/FILES/M.MSG", std::string(100, 'x'));
  tree.Write("QEL3/GATES/FILES/M.INI", std::string(7, 'x'));
  tree.Write("QEL3/.CACHE/BIG", std::string(5000, 'x'));  // a directory beginning with "." is not entered
  // This directory's own name matches *.INI, so that mask enters it and finds 10 + 3 = 13 bytes.
  // The 7 bytes of M.INI are left out there, because GATES does not match.
  tree.Write("QEL3/SUB.INI/X.INI", std::string(3, 'x'));
  // The sum is 1401; entering .CACHE would add 5000.
  EXPECT_EQ(DirectoryTreeSize("C:\\QEL3", "*.*"), 10 + 1281 + 100 + 7 + 3);
  EXPECT_EQ(DirectoryTreeSize("C:\\QEL3\\", "*.*"), 10 + 1281 + 100 + 7 + 3);
  // Another mask enters only the subdirectories that match it.
  EXPECT_EQ(DirectoryTreeSize("C:\\QEL3", "*.INI"), 10 + 3);
  EXPECT_EQ(DirectoryTreeSize("C:\\NODIR", "*.*"), 0);
#ifndef _WIN32  // a link of the host's own
  // A host link back up the tree is followed only as deep as paths can name.
  std::filesystem::create_directory_symlink(tree.Host("QEL3"), tree.Host("QEL3/GATES/LOOP"));
  // LOOP leads back to QEL3, so the same files count again on each turn. Only a lower bound is
  // checked, as the number of turns depends on how long a path may grow.
  EXPECT_GT(DirectoryTreeSize("C:\\QEL3", "*.*"), 10 + 1281 + 100 + 7 + 3);
#endif
}

TEST(ChangeDir, ABareDriveMeansItsRoot) {
  DosTree tree;
  tree.MakeDir("QEL3/GATES");
  ShortString current;
  // Starts below the root, since DOS itself reads a bare "C:" as the drive's current directory;
  // without this step the next call would have nothing to change.
  EXPECT_EQ(ChangeDir("C:\\QEL3\\GATES"), 0);
  EXPECT_EQ(ChangeDir("C:"), 0);
  ASSERT_EQ(plat::Win32().GetCurrentDirectory(0, current), 0);
  EXPECT_EQ(current, "C:\\");
  EXPECT_EQ(ChangeDir("C:\\QEL3"), 0);
  ASSERT_EQ(plat::Win32().GetCurrentDirectory(0, current), 0);
  EXPECT_EQ(current, "C:\\QEL3");
  EXPECT_EQ(ChangeDir("C:\\NODIR"), plat::kPathNotFound);
}
