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

// Host reads, writes, moves inside the kernel and waits for the disk of the
// files under test, counted.
int g_reads = 0, g_writes = 0, g_moves = 0, g_syncs = 0;
ssize_t CountingRead(int fd, void* buffer, std::size_t n) {
  ++g_reads;
  return plat::RealHost().read(fd, buffer, n);
}
ssize_t CountingWrite(int fd, const void* buffer, std::size_t n) {
  ++g_writes;
  return plat::RealHost().write(fd, buffer, n);
}
ssize_t CountingMove(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t n, unsigned flags) {
  ++g_moves;
  return plat::RealHost().copy_file_range(in, inOffset, out, outOffset, n, flags);
}
int CountingSync(int fd) {
  ++g_syncs;
  return plat::RealHost().fsync(fd);
}

// A host whose kernel cannot move bytes between the files, as it says so.
int g_refusal = 0;
ssize_t RefusedMove(int, off_t*, int, off_t*, std::size_t, unsigned) {
  ++g_moves;
  return errno = g_refusal, -1;
}

// The copies beside a target that a copy may leave: none once it is over.
bool LeftOver(const DosTree& tree) {
  for (const char* name : {"QELCOPY.$$$", "QELCOPY1.$$$"})
    if (tree.Exists(name)) return true;
  return false;
}

// Host calls that fail: the n-th move, read or write from now on (0: none)
// fails with the errno chosen. A failing move may first move half a host
// block, as a kernel that fails in the middle of one does.
struct Failures {
  int move = 0, read = 0, write = 0;
  int moveErrno = EIO, ioErrno = EIO;
  bool moveHalfFirst = false;
} g_failures;
bool FailsNow(int& callsLeft) { return callsLeft > 0 && --callsLeft == 0; }
ssize_t FailingMove(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t n, unsigned flags) {
  if (g_failures.move == 1 && g_failures.moveHalfFirst) {
    g_failures.moveHalfFirst = false;
    return plat::RealHost().copy_file_range(in, inOffset, out, outOffset, n / 2, flags);
  }
  if (FailsNow(g_failures.move)) return errno = g_failures.moveErrno, -1;
  return plat::RealHost().copy_file_range(in, inOffset, out, outOffset, n, flags);
}
ssize_t FailingRead(int fd, void* buffer, std::size_t n) {
  if (FailsNow(g_failures.read)) return errno = g_failures.ioErrno, -1;
  return plat::RealHost().read(fd, buffer, n);
}
ssize_t FailingWrite(int fd, const void* buffer, std::size_t n) {
  if (FailsNow(g_failures.write)) return errno = g_failures.ioErrno, -1;
  return plat::RealHost().write(fd, buffer, n);
}

}  // namespace

TEST(SequentialCopy, CopiesEveryByteInLoopBlocksWithAHostCallPerHostBlock) {
  DosTree tree;
  SequentialCopy copy(kHostBlock);  // one object for every file, as a tree copy uses it
  // 0: the kernel moves the bytes; else the errno with which the host says
  // that it cannot (another file system, an old kernel, a file system that
  // refuses): a read and a write move them.
  for (const int refusal : {0, EXDEV, ENOSYS, EOPNOTSUPP, EINVAL}) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kLoopBlock - 1, kLoopBlock, kLoopBlock + 1,
                                    kHostBlock, kHostBlock + 1, 3 * kHostBlock + 5}) {
      const std::string what = std::to_string(size) + " bytes, refusal " + std::to_string(refusal);
      const std::string bytes = Pattern(size);
      tree.Write("SRC.DAT", bytes);
      g_reads = g_writes = g_moves = g_syncs = 0;
      g_refusal = refusal;
      plat::ScopedHostCall reads(&plat::HostCalls::read, &CountingRead);
      plat::ScopedHostCall writes(&plat::HostCalls::write, &CountingWrite);
      plat::ScopedHostCall moves(&plat::HostCalls::copy_file_range, refusal == 0 ? &CountingMove : &RefusedMove);
      plat::ScopedHostCall syncs(&plat::HostCalls::fsync, &CountingSync);
      ASSERT_EQ(copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT"), 0);
      const LoopResult loop = RunLoop(copy);
      ASSERT_EQ(copy.Close(), 0) << what;
      EXPECT_EQ(loop.code, 0) << what;
      EXPECT_EQ(loop.blocks.size(), size / kLoopBlock + 1) << what;
      for (std::size_t i = 0; i + 1 < loop.blocks.size(); ++i) EXPECT_EQ(loop.blocks[i], kLoopBlock) << what;
      EXPECT_EQ(loop.blocks.back(), size % kLoopBlock) << what;
      EXPECT_EQ(tree.Read("DST.DAT"), bytes) << what;
      const std::size_t fullBuffers = size / kHostBlock;
      const bool partBuffer = size % kHostBlock != 0;
      if (refusal == 0) {
        // One move a host block, and one more that finds the end. A kernel
        // that moves nothing at a file's start is asked no more: a read
        // tells whether the file is empty.
        EXPECT_LE(g_moves, static_cast<int>(fullBuffers + 2)) << what;
        EXPECT_EQ(g_reads, size == 0 ? 1 : 0) << what;
        EXPECT_EQ(g_writes, 0) << what;
      } else {
        // Asked once; then one host read fills a buffer, the end of the
        // file takes one more that comes back empty, and one host write
        // empties a buffer.
        EXPECT_EQ(g_moves, 1) << what;
        EXPECT_EQ(g_reads, static_cast<int>(fullBuffers + (partBuffer ? 2 : 1))) << what;
        EXPECT_EQ(g_writes, static_cast<int>(fullBuffers + (partBuffer ? 1 : 0))) << what;
      }
      // A copy of thousands of files does not wait for the disk after each.
      EXPECT_EQ(g_syncs, 0) << what;
      EXPECT_FALSE(LeftOver(tree)) << what;
    }
  }
}

TEST(SequentialCopy, AHostFailureIsReportedByTheBlockWhereItShows) {
  DosTree tree;
  tree.Write("SRC.DAT", Pattern(3 * kHostBlock));
  const std::size_t blocksPerBuffer = kHostBlock / kLoopBlock;
  struct Case {
    const char* what;
    Failures failures;
    int code;                 // what the loop sees
    std::size_t failedBlock;  // the number of blocks read when it sees it
    bool shortWrite;
  } cases[] = {
      // Through a read and a write (the host cannot move the bytes): the
      // second buffer is read with the first block after the first buffer,
      // and a buffer is written by the write of its last block.
      {"a read fault", {.move = 1, .read = 2, .moveErrno = EXDEV}, plat::kReadFault, blocksPerBuffer, false},
      {"a write fault", {.move = 1, .write = 1, .moveErrno = EXDEV}, plat::kWriteFault, blocksPerBuffer, false},
      {"a write fault in the second buffer", {.move = 1, .write = 2, .moveErrno = EXDEV}, plat::kWriteFault,
       2 * blocksPerBuffer, false},
      {"a full disk", {.move = 1, .write = 2, .moveErrno = EXDEV, .ioErrno = ENOSPC}, 0, 2 * blocksPerBuffer, true},
      // Inside the kernel: the host block it fails to move is read and
      // written by the program, whose read or write names the failure.
      {"a read fault inside the kernel", {.move = 2, .read = 1}, plat::kReadFault, blocksPerBuffer, false},
      {"a read fault inside the kernel half-way through a host block", {.move = 2, .read = 1, .moveHalfFirst = true},
       plat::kReadFault, blocksPerBuffer, false},
      {"a write fault inside the kernel", {.move = 2, .write = 1}, plat::kWriteFault, 2 * blocksPerBuffer, false},
      {"a full disk inside the kernel", {.move = 2, .write = 1, .moveErrno = ENOSPC, .ioErrno = ENOSPC}, 0,
       2 * blocksPerBuffer, true},
      {"a full disk inside the kernel half-way through a host block",
       {.move = 2, .write = 1, .moveErrno = ENOSPC, .ioErrno = ENOSPC, .moveHalfFirst = true}, 0, 2 * blocksPerBuffer,
       true},
  };
  for (const Case& c : cases) {
    SequentialCopy copy(kHostBlock);
    ASSERT_EQ(copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT"), 0);
    g_failures = c.failures;
    LoopResult loop;
    {
      plat::ScopedHostCall moves(&plat::HostCalls::copy_file_range, &FailingMove);
      plat::ScopedHostCall reads(&plat::HostCalls::read, &FailingRead);
      plat::ScopedHostCall writes(&plat::HostCalls::write, &FailingWrite);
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

TEST(SequentialCopy, AFailureInsideTheKernelThatAReadAndAWriteGetOverLosesNoByte) {
  DosTree tree;
  tree.Write("SRC.DAT", Pattern(3 * kHostBlock + 5));
  for (const bool halfFirst : {false, true}) {
    SequentialCopy copy(kHostBlock);
    ASSERT_EQ(copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT"), 0);
    g_failures = {.move = 2, .moveHalfFirst = halfFirst};
    LoopResult loop;
    {
      plat::ScopedHostCall moves(&plat::HostCalls::copy_file_range, &FailingMove);
      loop = RunLoop(copy);
    }
    EXPECT_EQ(loop.code, 0) << halfFirst;
    ASSERT_EQ(copy.Close(), 0) << halfFirst;
    EXPECT_EQ(tree.Read("DST.DAT"), Pattern(3 * kHostBlock + 5)) << halfFirst;
  }
}

TEST(SequentialCopy, ACloseBeforeTheEndKeepsWhatTheLoopWroteAndWritesWhatIsPendingOrReportsIt) {
  DosTree tree;
  tree.Write("SRC.DAT", Pattern(kHostBlock));
  struct Case {
    const char* what;
    bool inKernel;  // else the host cannot move the bytes: they are pending in the buffer
    bool diskFull;
  } cases[] = {
      {"moved inside the kernel", true, false},
      {"pending", false, false},
      {"pending on a full disk", false, true},
  };
  for (const Case& c : cases) {
    tree.Write("DST.DAT", "the earlier copy");
    g_refusal = EXDEV;
    plat::ScopedHostCall moves(&plat::HostCalls::copy_file_range, c.inKernel ? &CountingMove : &RefusedMove);
    SequentialCopy copy(kHostBlock);
    ASSERT_EQ(copy.Open(Win32(), "C:\\SRC.DAT", "C:\\DST.DAT"), 0);
    std::size_t got = 0, put = 0;
    ASSERT_EQ(copy.Read(kLoopBlock, got), 0);  // a loop that stops early, as a cancel does
    ASSERT_EQ(copy.Write(put), 0);
    g_failures = {.write = 1, .ioErrno = ENOSPC};
    plat::ScopedHostCall writes(&plat::HostCalls::write, c.diskFull ? &FailingWrite : plat::RealHost().write);
    EXPECT_EQ(copy.Close(), c.diskFull ? plat::kWriteFault : 0) << c.what;
    // A copy the disk could not take leaves the earlier one as it was.
    EXPECT_EQ(tree.Read("DST.DAT"), c.diskFull ? "the earlier copy" : Pattern(kLoopBlock)) << c.what;
    EXPECT_FALSE(LeftOver(tree)) << c.what;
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
