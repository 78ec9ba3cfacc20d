// The sharing rules on Win32 (sharing.h). An open carries them twice: as the
// native share mode of its CreateFileW (file_services_win32.cpp), which every
// Windows program that opens the file meets, and as the layer's marks, taken
// with LockFileEx at the very bytes where the POSIX build takes its OFD locks.
// Under Wine a byte-range lock is a POSIX lock of the host as well, so that
// programs of the two builds on one store see each other's opens.
//
// Win32 has no look at another's lock without taking one, and an open's own
// shared lock stands in the way of its own exclusive one, so the POSIX
// order (take, look, look again) is not to be had. Instead an open takes
// the bytes it must find free (the marks that would forbid it) exclusively,
// which tests and holds them in one step; while it holds them, takes its own
// marks shared; then gives the exclusive locks back. The opens of this build
// do so one at a time: each first takes the testing byte after the marks
// exclusively, and one that finds it taken steps back and tries again after
// a pause. A forbidding byte it cannot take then holds a mark (the POSIX
// build takes only shared locks), which forbids the open (5 at once). The
// POSIX build takes a lock for writing that it meets on a mark byte for
// such a test, and tries again too.
//
// Under Wine an exclusive lock through a handle without write access stays
// inside Wine and does not reach the host, where the POSIX build's marks
// are. An open that only reads therefore tests through a second handle of
// its own with write access alone (FILE_APPEND_DATA, sharing everything),
// held for the moment of the test, where the file allows one (not a
// read-only file, not one that a Windows program keeps others from
// writing); its marks are held through its own handle. Beside an open whose
// own share mode denies writing no such handle can be had: the file is
// opened sharing everything first, tested and marked through that open and
// the probe, then opened with its own share mode, which takes the marks
// over before the first open is closed. An open that only reads and denies
// reading (deny read, deny all) tests and holds through its own handle,
// since the test's exclusive locks and its own shared ones fall on the same
// bytes: it meets the marks of the Windows build's opens, not those of the
// POSIX build's (the gateway's programs make no such opens).
#include <cstdio>

#include "platform/sharing.h"
#include "platform/sharing_marks.h"
#include "platform/sharing_win32.h"

namespace plat {
namespace {

OVERLAPPED At(const MarkRun& run) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(run.start);
  at.OffsetHigh = static_cast<DWORD>(run.start >> 32);
  return at;
}

bool LockRun(HANDLE file, const MarkRun& run, bool exclusive) {
  OVERLAPPED at = At(run);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return Host().LockFileEx(file, flags, 0, static_cast<DWORD>(run.length), 0, &at) != 0;
}

void UnlockRun(HANDLE file, const MarkRun& run) {
  OVERLAPPED at = At(run);
  Host().UnlockFileEx(file, 0, static_cast<DWORD>(run.length), 0, &at);
}

bool IsLockConflict(DWORD error) { return error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION; }

enum class Outcome { kTaken, kForbidden, kBusy, kNoLocks };

// One try: the testing byte taken exclusively, then the forbidding marks
// exclusively through test, the open's own shared through holder; the
// exclusive ones given back. While an open holds the testing byte no other
// open of this build tests the file, and the POSIX build's opens take only
// shared locks: a forbidding byte that cannot be taken then holds another
// open's mark (or a lock of a program outside the rules), and forbids.
Outcome TryTake(HANDLE holder, HANDLE test, const Marks& marks) {
  const MarkRun testing{kTestingByte, 1};
  if (!LockRun(test, testing, true)) return IsLockConflict(GetLastError()) ? Outcome::kBusy : Outcome::kNoLocks;
  MarkRun forbidding[2], held[2];
  const int forbiddingRuns = RunsOf(marks.forbidding, forbidding);
  const int heldRuns = RunsOf(marks.held, held);
  auto giveBackTests = [&](int count) {
    for (int i = 0; i < count; ++i) UnlockRun(test, forbidding[i]);
    UnlockRun(test, testing);
  };
  for (int i = 0; i < forbiddingRuns; ++i) {
    if (LockRun(test, forbidding[i], true)) continue;
    const DWORD error = GetLastError();
    giveBackTests(i);
    return IsLockConflict(error) ? Outcome::kForbidden : Outcome::kNoLocks;
  }
  for (int i = 0; i < heldRuns; ++i) {
    if (LockRun(holder, held[i], false)) continue;
    const DWORD error = GetLastError();
    for (int j = 0; j < i; ++j) UnlockRun(holder, held[j]);
    giveBackTests(forbiddingRuns);
    return IsLockConflict(error) ? Outcome::kBusy : Outcome::kNoLocks;
  }
  giveBackTests(forbiddingRuns);
  return Outcome::kTaken;
}

// A file system that keeps no locks cannot keep the rules; the open is
// refused rather than made unshared, and the administrator is told once.
int RefuseUnshareable(std::string_view hostPath) {
  static bool told = false;
  if (!told) {
    told = true;
    std::fprintf(stderr, "File sharing is not available for %.*s (error %lu): it is not opened\n",
                 static_cast<int>(hostPath.size()), hostPath.data(), GetLastError());
  }
  return kAccessDenied;
}

}  // namespace

void NarrowSharing(HostHandle handle, OpenMode from, OpenMode to) {
  // An unlock must name a range as it was locked, so the narrower marks are
  // taken shared first, beside the wider ones, and the wider ones given back
  // after: the bytes the two share stay marked throughout.
  HANDLE file = HandleOf(handle);
  MarkRun wider[2], narrower[2];
  const int widerRuns = RunsOf(MarksOf(from).held, wider);
  const int narrowerRuns = RunsOf(MarksOf(to).held, narrower);
  for (int i = 0; i < narrowerRuns; ++i) LockRun(file, narrower[i], false);
  for (int i = 0; i < widerRuns; ++i) UnlockRun(file, wider[i]);
}

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool Writes(DWORD access) { return (access & (GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0; }

// Takes the marks of an open (holder, with write access where writes) of
// the file at hostPath.
int Acquire(HANDLE holder, bool writes, const Marks& marks, std::string_view hostPath) {
  // The handle the test goes through: one that reaches the host.
  const bool ownReachesHost = writes || (marks.held & marks.forbidding) != 0;
  const ScopedHandle probe(ownReachesHost ? INVALID_HANDLE_VALUE
                                          : Host().CreateFileW(Wide(hostPath).c_str(), FILE_APPEND_DATA, kShareAll,
                                                               nullptr, OPEN_EXISTING, 0, nullptr));
  HANDLE test = probe.get() != INVALID_HANDLE_VALUE ? probe.get() : holder;
  for (int round = 0; round < kRaceRounds; ++round) {
    switch (TryTake(holder, test, marks)) {
      case Outcome::kTaken: return kOk;
      case Outcome::kForbidden: return kAccessDenied;
      case Outcome::kNoLocks: return RefuseUnshareable(hostPath);
      case Outcome::kBusy: break;
    }
    PauseBeforeRound(round, reinterpret_cast<std::uintptr_t>(holder));
  }
  return kAccessDenied;
}

}  // namespace

int AcquireSharing(HostHandle handle, OpenMode mode, std::string_view hostPath) {
  return Acquire(HandleOf(handle), mode.writes(), MarksOf(mode), hostPath);
}

DWORD ShareModeOf(OpenMode mode) {
  switch (mode.sharing()) {
    case Sharing::kDenyAll: return FILE_SHARE_DELETE;
    case Sharing::kDenyWrite: return FILE_SHARE_READ | FILE_SHARE_DELETE;
    case Sharing::kDenyRead: return FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    default: return kShareAll;
  }
}

int OpenShared(const std::string& hostPath, OpenMode marks, DWORD access, DWORD share, DWORD disposition,
               HANDLE& handle) {
  const Marks taken = MarksOf(marks);
  const std::wstring path = Wide(hostPath);
  const bool probeBeside = Writes(access) || (share & FILE_SHARE_WRITE) != 0 || (taken.held & taken.forbidding) != 0;
  if (probeBeside) {
    handle = Host().CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    if (Acquire(handle, Writes(access), taken, hostPath) == kOk) return kOk;
    Host().CloseHandle(handle);
    return kAccessDenied;
  }
  // Tested and marked through an open that shares everything, then opened
  // with its own share mode, which takes the marks over.
  const ScopedHandle first(
      Host().CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (first.get() == INVALID_HANDLE_VALUE) return LastError();
  if (Acquire(first.get(), false, taken, hostPath) != kOk) return kAccessDenied;
  handle = Host().CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  FileStatus marked, opened;
  MarkRun held[2];
  const int heldRuns = RunsOf(taken.held, held);
  bool holds = StatOpenFile(first.get(), marked) && StatOpenFile(handle, opened) && SameFile(marked, opened);
  for (int i = 0; holds && i < heldRuns; ++i) holds = LockRun(handle, held[i], false);
  if (holds) return kOk;
  Host().CloseHandle(handle);  // renamed meanwhile, or its locks refused: nothing is held
  return kAccessDenied;
}

}  // namespace plat
