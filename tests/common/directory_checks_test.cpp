/*
 * Runs the write probe of a directory against a DosTree and the canonical form of directory names
 * on plain strings. The probe tests look both at the DOS code and at whether KZX.TMP stays behind.
 * Each injected fault lives in an inner scope, so it is lifted before the tree is examined.
 */
#include "common/directory_checks.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos_error.h"
#ifndef _WIN32
#include "platform/host_calls_posix.h"
#endif
#include "tests/support/disk_fault.h"
#include "tests/support/dos_tree.h"

using testing_support::DosTree;

TEST(ProbeWriteAccess, AnswersWithTheCodeOfTheStepThatFailed) {
  DosTree tree("D=%ROOT%/CDROM:ro;A=:notready");
  tree.MakeDir("QEL3");
  tree.MakeDir("CDROM/DATA");
  struct Case {
    const char* directory;
    int code;
  } cases[] = {
      {"C:\\QEL3", 0},
      {"C:\\", 0},  // C:\\KZX.TMP: the doubled backslash counts as one
      {"c:\\qel3\\", 0},
      {"C:\\NOWHERE", plat::kPathNotFound},
      {"D:\\DATA", plat::kAccessDenied},
      {"A:\\", plat::kDriveNotReady},
  };
  for (const Case& c : cases) EXPECT_EQ(ProbeWriteAccess(c.directory), c.code) << c.directory;
  // The cases that answer 0 had to create the probe file, so its absence here shows that they
  // deleted it again.
  EXPECT_FALSE(tree.Exists("QEL3/KZX.TMP"));
  EXPECT_FALSE(tree.Exists("KZX.TMP"));
}

TEST(ProbeWriteAccess, LeavesItsFileOnlyWhenItCouldNotDeleteIt) {
  DosTree tree;
  tree.MakeDir("QEL3");
  {
    const testing_support::ScopedDiskFault full(testing_support::DiskFault::kFull);
    EXPECT_EQ(ProbeWriteAccess("C:\\QEL3"), plat::kWriteFault);
  }
  EXPECT_FALSE(tree.Exists("QEL3/KZX.TMP"));
#ifndef _WIN32  // a delete refused at the host call, through the POSIX host-call table
  {
    plat::ScopedHostCall stuck(&plat::HostCalls::unlink, +[](const char*) -> int {
      errno = EACCES;
      return -1;
    });
    EXPECT_EQ(ProbeWriteAccess("C:\\QEL3"), plat::kAccessDenied);
  }
  // Creating and writing succeeded and only the delete was refused, so the file stays with its
  // whole text.
  EXPECT_EQ(tree.Read("QEL3/KZX.TMP"), "KZXTEXT\r\n");
#endif
}

TEST(CanonicalDirName, UpperCasesAnsiLettersAndDropsBlanks) {
  // Some literals below are split because a hex escape takes every hex digit that follows: "\xC4B"
  // would be one escape, not the letter and a B.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\Program Files\\My Dir", "C:\\PROGRAMFILES\\MYDIR"},
      {"c:\\r\xE9pertoire\\\xE4 b", "C:\\R\xC9PERTOIRE\\\xC4" "B"},  // ANSI é and ä
      {"C:\\stra\xDF" "e\t\\", "C:\\STRA\xDF" "E\\"},                  // ß has no capital
      {"C:\\", "C:\\"},
      {"", ""},
  };
  for (const Case& c : cases) {
    ShortString directory(c.in);
    CanonicalDirName(directory);
    EXPECT_EQ(directory, c.out) << c.in;
  }
}
