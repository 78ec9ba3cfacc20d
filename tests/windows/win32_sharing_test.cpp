// The sharing rules of the Windows build: every row of the table between two
// Windows processes, the marks as byte-range locks at the offsets of the
// POSIX build, and a Windows program that holds a file with a share mode
// alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "tests/support/dos_tree.h"
#include "tests/support/sharing_table.h"

using testing_support::AllModes;
using testing_support::DosTree;
using testing_support::kExpectedSharing;

namespace {

// Whether a byte of the marks is locked by another handle, as a Win32
// program that reads the file sees it: '-' free, 'R' held shared (an
// exclusive lock fails, a shared one is had), 'W' held exclusively.
std::string MarksSeen(const std::string& hostPath) {
  const HANDLE h = CreateFileA(hostPath.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string seen;
  for (unsigned long long byte = 0x7FFFFFFFFFFFFF01ULL; byte < 0x7FFFFFFFFFFFFF05ULL; ++byte) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(byte);
    at.OffsetHigh = static_cast<DWORD>(byte >> 32);
    char mark = '-';
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      mark = LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) ? 'R' : 'W';
    }
    if (mark != 'W') UnlockFileEx(h, 0, 1, 0, &at);
    seen.push_back(mark);
  }
  CloseHandle(h);
  return seen;
}

}  // namespace

TEST(Win32Sharing, EveryRowOfTheTableHoldsBetweenTwoProcesses) {
  DosTree tree;
  tree.Write("SHARED.DAT", "data");
  for (std::size_t row = 0; row < AllModes().size(); ++row) {
    const auto holder = testing_support::HoldFile({SHARE_HOLDER}, "C:\\SHARED.DAT", AllModes()[row].mode);
    EXPECT_EQ(testing_support::OpensBeside("C:\\SHARED.DAT"), kExpectedSharing[row]) << "existing open " << AllModes()[row].name;
  }
}

TEST(Win32Sharing, AnOpenHoldsItsMarksAsSharedLocksAtTheOffsetsOfThePosixBuild) {
  DosTree tree;
  tree.Write("SHARED.DAT", "data");
  // "has read", "has write", "denies read", "denies write", as the POSIX build marks them.
  const struct {
    plat::OpenMode mode;
    const char* marks;
  } kCases[] = {
      {{plat::Access::kRead, plat::Sharing::kDenyNone}, "R---"},
      {{plat::Access::kRead, plat::Sharing::kDenyWrite}, "R--R"},
      {{plat::Access::kWrite, plat::Sharing::kDenyNone}, "-R--"},
      {{plat::Access::kReadWrite, plat::Sharing::kDenyWrite}, "RR-R"},
  };
  for (const auto& c : kCases) {
    plat::DosFile file;
    ASSERT_EQ(plat::Dos().Open("C:\\SHARED.DAT", c.mode, file), plat::kOk);
    EXPECT_EQ(MarksSeen(tree.Host("SHARED.DAT")), c.marks) << static_cast<int>(c.mode.value);
    file.Close();
    EXPECT_EQ(MarksSeen(tree.Host("SHARED.DAT")), "----");
  }
}

TEST(Win32Sharing, AProgramThatHoldsAFileWithAShareModeAloneKeepsTheLayersOpensOut) {
  DosTree tree;
  tree.Write("M.STA", "\x01\x00\x01\x00");
  // A gate writing the status file: write access, others may read, no marks.
  const HANDLE gate = CreateFileA(tree.Host("M.STA").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
  ASSERT_NE(gate, INVALID_HANDLE_VALUE);
  plat::DosFile file;
  EXPECT_EQ(plat::Dos().Open("C:\\M.STA", {plat::Access::kReadWrite, plat::Sharing::kDenyAll}, file),
            plat::kAccessDenied);
  EXPECT_EQ(plat::Dos().Open("C:\\M.STA", {plat::Access::kRead, plat::Sharing::kDenyWrite}, file),
            plat::kAccessDenied);
  EXPECT_EQ(plat::Dos().Open("C:\\M.STA", {plat::Access::kRead, plat::Sharing::kDenyNone}, file), plat::kOk);
  file.Close();
  CloseHandle(gate);
  EXPECT_EQ(plat::Dos().Open("C:\\M.STA", {plat::Access::kReadWrite, plat::Sharing::kDenyAll}, file), plat::kOk);
}
