/*
 * Works out which mark bytes an open holds and which forbid it, joins them into ranges to lock,
 * and spaces out retries.
 */
#include "platform/sharing_marks.h"

#include "platform/clock.h"

namespace plat {

Marks MarksOf(OpenMode mode) {
  const Sharing sharing = mode.sharing();
  const bool deniesRead = sharing == Sharing::kDenyAll || sharing == Sharing::kDenyRead;
  const bool deniesWrite = sharing == Sharing::kDenyAll || sharing == Sharing::kDenyWrite;
  auto set = [](bool reads, bool writes, bool deniesReading, bool deniesWriting) {
    return (reads ? kHasRead : 0) | (writes ? kHasWrite : 0) | (deniesReading ? kDeniesRead : 0) |
           (deniesWriting ? kDeniesWrite : 0);
  };
  // The second set swaps accesses and denials: a read, deny-write open holds bits 0 and 3 and is
  // forbidden by bits 1 and 2.
  return Marks{set(mode.reads(), mode.writes(), deniesRead, deniesWrite),
               set(deniesRead, deniesWrite, mode.reads(), mode.writes())};
}

int RunsOf(MarkSet marks, MarkRun (&runs)[2]) {
  int count = 0;
  for (int bit = 0; bit < kMarkBytes;) {
    if ((marks & (1U << bit)) == 0) {
      ++bit;
      continue;
    }
    const int first = bit;
    while (bit < kMarkBytes && (marks & (1U << bit)) != 0) ++bit;
    // Bits 0 and 3 give two runs of length 1; bits 1 and 2 give one of length 2.
    runs[count++] = MarkRun{kHasReadByte + static_cast<unsigned>(first), static_cast<std::uint64_t>(bit - first)};
  }
  return count;
}

void PauseBeforeRound(int round, std::uintptr_t salt) {
  // Seeded on the first call alone; later calls step the same sequence whatever their salt.
  static std::uint32_t state = GetClock().TickMs() * 2654435761U ^ static_cast<std::uint32_t>(salt);
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  const std::uint32_t span = 1U << (round < 4 ? round : 4);
  GetClock().Sleep(1 + state % span);
}

}  // namespace plat
