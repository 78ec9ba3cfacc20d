// The marks of the sharing rules (sharing.h) as both hosts take them: the
// same bytes of every file, far beyond any real file size, so that programs
// of the POSIX build and of the Win32 build see each other's opens on one
// store (a Win32 byte-range lock under Wine is a POSIX lock of the host).
#pragma once

#include <cstdint>

#include "platform/open_mode.h"

namespace plat {

// The mark bytes of a file. The byte before them is the guard that earlier
// builds took; it is left alone.
constexpr std::uint64_t kLockBase = 0x7FFFFFFFFFFFFF00ULL;
// After it: "has read", "has write", "denies read", "denies write".
constexpr std::uint64_t kHasReadByte = kLockBase + 1;
constexpr int kMarkBytes = 4;
// The byte after them, which an open of the Win32 build locks exclusively
// while it tests and takes its marks (sharing_win32.cpp).
constexpr std::uint64_t kTestingByte = kHasReadByte + kMarkBytes;

// Two opens that take their marks at the same moment both see the other and
// both step back; each tries again after a pause of its own, for at most
// this many rounds, so that one of them gets the file.
constexpr int kRaceRounds = 16;

// The marks of an open as a set of the mark bytes: bit i stands for the
// byte kHasReadByte + i.
using MarkSet = unsigned;
constexpr MarkSet kHasRead = 1U << 0;
constexpr MarkSet kHasWrite = 1U << 1;
constexpr MarkSet kDeniesRead = 1U << 2;
constexpr MarkSet kDeniesWrite = 1U << 3;

// The marks an open holds, and the marks of others that forbid it.
struct Marks {
  MarkSet held;
  MarkSet forbidding;
};

Marks MarksOf(OpenMode mode);

// A lock on bytes conflicts exactly when one of its bytes does, so a set of
// marks is tested, taken and given back as its runs of adjacent bytes: one
// host call a run instead of one a byte, with the same bytes and lock types
// on the file as marks taken one by one (programs of earlier builds keep
// meeting them). At most two runs: four bytes with a gap.
struct MarkRun {
  std::uint64_t start;
  std::uint64_t length;
};

int RunsOf(MarkSet marks, MarkRun (&runs)[2]);

// A pause of 1 to 2^round milliseconds (at most 16), different in every
// process, so that two opens that stepped back do not meet again.
void PauseBeforeRound(int round, std::uintptr_t salt);

}  // namespace plat
