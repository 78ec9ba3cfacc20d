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
// marks shared; then gives the exclusive locks back. Two opens that meet
// take the same bytes in opposite kinds, so one of them fails its lock.
// The failure tells which: a byte that can still be locked shared is an
// existing open's mark, which forbids the open (5 at once); one that cannot
// is another open taking its marks at this moment (or a program outside
// the rules), and the open steps back and tries again after a pause. (A
// test lock that ends between the two tries looks like a mark, so a mark is
// believed after a few such looks, not one.)
//
// Under Wine an exclusive lock through a handle without write access stays
// inside Wine and does not reach the host, where the POSIX build's marks
// are. An open that only reads therefore tests through a second handle of
// its own with write access alone (FILE_APPEND_DATA, sharing everything),
// held for the moment of the test, where the file allows one (not a
// read-only file, not one that a Windows program keeps others from
// writing); its marks are held through its own handle. An open that only
// reads and denies reading (deny read, deny all) tests and holds through its
// own handle, since the two would stand in each other's way: it meets the
// marks of the Windows build's opens, not those of the POSIX build's.
#include <cstdio>

#include "platform/sharing.h"
#include "platform/sharing_marks.h"
#include "platform/win32_host.h"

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

// A run that cannot be taken exclusively but can be shared is believed to
// hold another open's mark only after this many such looks: another open's
// momentary exclusive test lock that ends between the two tries of one look
// looks the same once.
constexpr int kLooksAtAMark = 3;

// Takes a run exclusively, which tests it: kTaken once it is held; else
// kForbidden when an existing open holds a mark in it (a shared lock is
// had, the exclusive one is not), kBusy when another open tests it at this
// moment (neither is had), kNoLocks when the file system keeps none.
Outcome TestRun(HANDLE test, const MarkRun& run) {
  for (int look = 0; look < kLooksAtAMark; ++look) {
    if (LockRun(test, run, true)) return Outcome::kTaken;
    if (!IsLockConflict(GetLastError())) return Outcome::kNoLocks;
    if (!LockRun(test, run, false)) return Outcome::kBusy;
    UnlockRun(test, run);
  }
  return Outcome::kForbidden;
}

// One try: the forbidding marks taken exclusively through test, the open's
// own shared through holder, the exclusive ones given back.
Outcome TryTake(HANDLE holder, HANDLE test, const Marks& marks) {
  MarkRun forbidding[2], held[2];
  const int forbiddingRuns = RunsOf(marks.forbidding, forbidding);
  const int heldRuns = RunsOf(marks.held, held);
  auto giveBackTests = [&](int count) {
    for (int i = 0; i < count; ++i) UnlockRun(test, forbidding[i]);
  };
  for (int i = 0; i < forbiddingRuns; ++i) {
    const Outcome tested = TestRun(test, forbidding[i]);
    if (tested == Outcome::kTaken) continue;
    giveBackTests(i);
    return tested;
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

int AcquireSharing(HostHandle handle, OpenMode mode, std::string_view hostPath) {
  const Marks marks = MarksOf(mode);
  HANDLE holder = HandleOf(handle);
  // The handle the test goes through: one that reaches the host.
  const bool ownReachesHost = mode.writes() || (marks.held & marks.forbidding) != 0;
  const ScopedHandle probe(ownReachesHost ? INVALID_HANDLE_VALUE
                                          : Host().CreateFileW(Wide(hostPath).c_str(), FILE_APPEND_DATA,
                                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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

}  // namespace plat
