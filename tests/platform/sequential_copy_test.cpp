#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_time.h"
#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "platform/sequential_copy.h"
#include "tests/support/disk_fault.h"
#include "tests/support/dos_tree.h"
#include "tests/support/forked.h"

using plat::SequentialCopy;
using plat::Win32;
using testing_support::DosTree;

namespace {

constexpr std::size_t kHostBlock = 8192;  // four loop blocks
constexpr std::size_t kLoopBlock = 2048;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// The copy loop as the installer runs it: read a block, write it, until a
// block is short or the write takes less. The sizes of the blocks read.
struct LoopResult {
  std::vector<std::size_t> blocks;
  int code = 0;          // the first failure of a read or write
  std::size_t failedAt = 0;  // the block it came with
  bool shortWrite = false;
};

LoopResult RunLoop(SequentialCopy& copy) {
  LoopResult result;
  for (;;) {
    std::size_t got = 0, put = 0;
    if ((result.code = copy.Read(kLoopBlock, got)) != 0) break;
    result.blocks.push_back(got);
    if ((result.code = copy.Write(put)) != 0) break;
    if (put < got) {
      result.shortWrite = true;
      break;
    }
    if (got < kLoopBlock) break;
  }
  result.failedAt = result.blocks.size();
  return result;
}

// Host reads, writes and waits for the disk of the files under test, counted.
int g_reads = 0, g_writes = 0, g_syncs = 0;
ssize_t CountingRead(int fd, void* buffer, std::size_t n) {
  ++g_reads;
  return plat::RealHost().read(fd, buffer, n);
}
ssize_t CountingWrite(int fd, const void* buffer, std::size_t n) {
  ++g_writes;
  return plat::RealHost().write(fd, buffer, n);
}
int CountingSync(int fd) {
  ++g_syncs;
  return plat::RealHost().fsync(fd);
}

// The copies beside a target that a copy may leave: none once it is over.
bool LeftOver(const DosTree& tree) {
  for (const char* name : {"QELCOPY.$$$", "QELCOPY1.$$$"})
    if (tree.Exists(name)) return true;
  return false;
}

// The n-th host read or write from now on fails with the errno chosen.
int g_callsLeft = 0, g_errno = 0;
bool FailsNow() { return --g_callsLeft == 0; }
ssize_t FailingRead(int fd, void* buffer, std::size_t n) {
  if (FailsNow()) return errno = g_errno, -1;
  return plat::RealHost().read(fd, buffer, n);
}
ssize_t FailingWrite(int fd, const void* buffer, std::size_t n) {
  if (FailsNow()) return errno = g_errno, -1;
  return plat::RealHost().write(fd, buffer, n);
}

}  // namespace

TEST(SequentialCopy, CopiesEveryByteInLoopBlocksWithAHostCallPerHostBlock) {
  DosTree tree;
  SequentialCopy copy(kHostBlock);  // one object for every file, as a tree copy uses it
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kLoopBlock - 1, kLoopBlock, kLoopBlock + 1,
                                  kHostBlock, kHostBlock + 1, 3 * kHostBlock + 5}) {
    const std::string bytes = Pattern(size);
    tree.Write("SRC.DAT", bytes);
    g_reads = g_writes = g_syncs = 0;
    plat::ScopedHostCall reads(&plat::HostCalls::read, &CountingRead);
    plat::ScopedHostCall writes(&plat::HostCalls::write, &CountingWrite);
    plat::ScopedHostCall syncs(&plat::HostCalls::fsync, &CountingSync);
    ASSERT_EQ(copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT"), 0);
    const LoopResult loop = RunLoop(copy);
    ASSERT_EQ(copy.Close(), 0) << size;
    EXPECT_EQ(loop.code, 0) << size;
    EXPECT_EQ(loop.blocks.size(), size / kLoopBlock + 1) << size;
    for (std::size_t i = 0; i + 1 < loop.blocks.size(); ++i) EXPECT_EQ(loop.blocks[i], kLoopBlock) << size;
    EXPECT_EQ(loop.blocks.back(), size % kLoopBlock) << size;
    EXPECT_EQ(tree.Read("DST.DAT"), bytes) << size;
    // One host read fills a buffer; the end of the file takes one more that
    // comes back empty. One host write empties a buffer.
    const std::size_t fullBuffers = size / kHostBlock;
    const bool partBuffer = size % kHostBlock != 0;
    EXPECT_EQ(g_reads, static_cast<int>(fullBuffers + (partBuffer ? 2 : 1))) << size;
    EXPECT_EQ(g_writes, static_cast<int>(fullBuffers + (partBuffer ? 1 : 0))) << size;
    // A copy of thousands of files does not wait for the disk after each.
    EXPECT_EQ(g_syncs, 0) << size;
    EXPECT_FALSE(LeftOver(tree)) << size;
  }
}

TEST(SequentialCopy, AHostFailureIsReportedByTheBlockWhereItShows) {
  DosTree tree;
  tree.Write("SRC.DAT", Pattern(3 * kHostBlock));
  const std::size_t blocksPerBuffer = kHostBlock / kLoopBlock;
  struct Case {
    const char* what;
    bool failWrite;
    int callNumber;  // of the host reads or writes of the copy
    int hostErrno;
    int code;                 // what the loop sees
    std::size_t failedBlock;  // the number of blocks read when it sees it
    bool shortWrite;
  } cases[] = {
      // The second buffer is read with the first block after the first buffer.
      {"a read fault", false, 2, EIO, plat::kReadFault, blocksPerBuffer, false},
      // The first buffer is written by the write of its last block.
      {"a write fault", true, 1, EIO, plat::kWriteFault, blocksPerBuffer, false},
      {"a write fault in the second buffer", true, 2, EIO, plat::kWriteFault, 2 * blocksPerBuffer, false},
      {"a full disk", true, 2, ENOSPC, 0, 2 * blocksPerBuffer, true},
  };
  for (const Case& c : cases) {
    SequentialCopy copy(kHostBlock);
    ASSERT_EQ(copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT"), 0);
    g_callsLeft = c.callNumber;
    g_errno = c.hostErrno;
    LoopResult loop;
    {
      plat::ScopedHostCall reads(&plat::HostCalls::read, c.failWrite ? plat::RealHost().read : &FailingRead);
      plat::ScopedHostCall writes(&plat::HostCalls::write, c.failWrite ? &FailingWrite : plat::RealHost().write);
      loop = RunLoop(copy);
    }
    EXPECT_EQ(loop.code, c.code) << c.what;
    EXPECT_EQ(loop.failedAt, c.failedBlock) << c.what;
    EXPECT_EQ(loop.shortWrite, c.shortWrite) << c.what;
    copy.Discard();
    EXPECT_FALSE(tree.Exists("DST.DAT")) << c.what;
    EXPECT_FALSE(LeftOver(tree)) << c.what;
  }
}

TEST(SequentialCopy, WhatIsPendingAtTheCloseIsWrittenThenOrReported) {
  DosTree tree;
  tree.Write("SRC.DAT", Pattern(kHostBlock));
  for (const bool diskFull : {false, true}) {
    tree.Write("DST.DAT", "the earlier copy");
    SequentialCopy copy(kHostBlock);
    ASSERT_EQ(copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT"), 0);
    std::size_t got = 0, put = 0;
    ASSERT_EQ(copy.Read(kLoopBlock, got), 0);  // a loop that stops early, as a cancel does
    ASSERT_EQ(copy.Write(put), 0);
    g_callsLeft = 1;
    g_errno = ENOSPC;
    plat::ScopedHostCall writes(&plat::HostCalls::write, diskFull ? &FailingWrite : plat::RealHost().write);
    EXPECT_EQ(copy.Close(), diskFull ? plat::kWriteFault : 0);
    // A copy the disk could not take leaves the earlier one as it was.
    EXPECT_EQ(tree.Read("DST.DAT"), diskFull ? "the earlier copy" : Pattern(kLoopBlock));
    EXPECT_FALSE(LeftOver(tree)) << diskFull;
  }
}

TEST(SequentialCopy, TheTargetsNameHoldsTheEarlierFileUntilTheCopyIsCompleteAndDated) {
  DosTree tree;
  tree.Write("SRC.DAT", Pattern(3 * kHostBlock + 5));
  const std::uint32_t stamp = plat::PackDosTime({1997, 3, 1, 10, 0, 0});
  for (const bool earlier : {true, false}) {
    for (const bool discarded : {false, true}) {
      if (earlier) tree.Write("DST.DAT", "the earlier copy");
      SequentialCopy copy(kHostBlock);
      ASSERT_EQ(copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT"), 0);
      std::size_t got = 0, put = 0;
      for (std::size_t block = 0; block < 2 * kHostBlock / kLoopBlock + 1; ++block) {
        ASSERT_EQ(copy.Read(kLoopBlock, got), 0);
        ASSERT_EQ(copy.Write(put), 0);
      }
      // What the name holds: the earlier copy as it was, or nothing.
      const auto expectTheEarlierCopy = [&] {
        EXPECT_EQ(tree.Exists("DST.DAT"), earlier);
        EXPECT_EQ(earlier ? tree.Read("DST.DAT") : "", earlier ? "the earlier copy" : "");
      };
      // Two host blocks have gone to the disk, under a name of the copy's own.
      EXPECT_TRUE(tree.Exists("QELCOPY.$$$"));
      expectTheEarlierCopy();
      if (discarded) {
        copy.Discard();
        expectTheEarlierCopy();
      } else {
        RunLoop(copy);
        ASSERT_EQ(copy.SetTime(stamp), 0);
        ASSERT_EQ(copy.Close(), 0);
        EXPECT_EQ(tree.Read("DST.DAT"), Pattern(3 * kHostBlock + 5)) << earlier;
        plat::FindState found;
        ASSERT_EQ(Win32().FindFirst("C:\\DST.DAT", 0, found), 0);
        EXPECT_EQ(found.found.time, stamp) << earlier;
      }
      EXPECT_FALSE(LeftOver(tree)) << earlier << discarded;
      std::filesystem::remove(tree.Host("DST.DAT"));
    }
  }
}

TEST(SequentialCopy, AProgramKilledInTheMiddleLeavesTheTargetAsItWasAndTheNextCopyTakesOverItsRest) {
  DosTree tree;
  tree.Write("SRC.DAT", Pattern(4 * kHostBlock));
  tree.Write("DST.DAT", "the earlier copy");
  // Killed as its second host block goes to the disk.
  ASSERT_EQ(testing_support::RunForked([] {
              const testing_support::ScopedDiskFault killed(testing_support::DiskFault::kKilled, 1);
              SequentialCopy copy(kHostBlock);
              if (copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT") == 0) RunLoop(copy);
            }),
            128 + SIGKILL);
  EXPECT_EQ(tree.Read("DST.DAT"), "the earlier copy");
  EXPECT_EQ(tree.Read("QELCOPY.$$$"), Pattern(kHostBlock));  // what it left under the copy's name

  SequentialCopy copy(kHostBlock);
  ASSERT_EQ(copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT"), 0);
  RunLoop(copy);
  ASSERT_EQ(copy.Close(), 0);
  EXPECT_EQ(tree.Read("DST.DAT"), Pattern(4 * kHostBlock));
  EXPECT_FALSE(LeftOver(tree));
}

TEST(SequentialCopy, OpensAsTheFileServicesDoAndKeepsWhatTheTargetNeeds) {
  const mode_t umask = ::umask(022);
  DosTree tree("D=%ROOT%/CDROM:ro");
  tree.Write("CDROM/SCAN.SH", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(tree.Host("CDROM/SCAN.SH").c_str(), 0755), 0);
  tree.Write("CDROM/README.TXT", "text");
  tree.Write("LOCKED.TXT", "old");
  ASSERT_EQ(Win32().SetAttributes("C:\\LOCKED.TXT", plat::kAttrReadOnly), 0);
  tree.Write("SCAN.SH", "an earlier script without its execute bits");
  tree.MakeDir("A.DIR");

  SequentialCopy copy(kHostBlock);
  EXPECT_EQ(copy.Open(Win32(), "D:\\MISSING.TXT", "C:\\MISSING.TXT"), plat::kFileNotFound);
  EXPECT_FALSE(copy.IsOpen());
  EXPECT_FALSE(tree.Exists("MISSING.TXT"));
  EXPECT_EQ(copy.Open(Win32(), "D:\\README.TXT", "C:\\NODIR\\README.TXT"), plat::kPathNotFound);
  EXPECT_FALSE(copy.IsOpen());
  // A target that cannot be replaced stays as it is, and so does the copy's place.
  for (const char* target : {"C:\\LOCKED.TXT", "C:\\A.DIR"}) {
    ASSERT_EQ(copy.Open(Win32(), "D:\\README.TXT", target), 0) << target;
    RunLoop(copy);
    EXPECT_EQ(copy.Close(), plat::kAccessDenied) << target;
    EXPECT_FALSE(copy.IsOpen());
  }
  EXPECT_EQ(tree.Read("LOCKED.TXT"), "old");
  EXPECT_TRUE(std::filesystem::is_directory(tree.Host("A.DIR")));
  EXPECT_FALSE(LeftOver(tree));

  const std::uint32_t stamp = plat::PackDosTime({1997, 3, 1, 10, 0, 0});
  for (const char* name : {"SCAN.SH", "README.TXT"}) {
    ASSERT_EQ(copy.Open(Win32(), ShortString("D:\\") + name, ShortString("C:\\") + name), 0) << name;
    RunLoop(copy);
    ASSERT_EQ(copy.SetTime(stamp), 0);
    ASSERT_EQ(copy.Close(), 0);
    ShortString target = ShortString("C:\\") + name;
    plat::FindState found;
    ASSERT_EQ(Win32().FindFirst(target, 0, found), 0);
    EXPECT_EQ(found.found.time, stamp) << name;
  }
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(tree.Host("SCAN.SH")).permissions(), static_cast<perms>(0755));
  EXPECT_EQ(std::filesystem::status(tree.Host("README.TXT")).permissions(), static_cast<perms>(0644));
  ::umask(umask);
}
