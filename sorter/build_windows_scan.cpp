// The Windows build's scans (qelwsort). Cooperating Windows sorters scan one
// attachment at a time in a message store: the flag file M.FLG in GATES\FILES
// exists while an attachment of message M is being scanned, and a sorter
// takes its turn only when no flag file is there. The scanner is started
// without waiting for it; it tells that it is done by deleting the flag file
// or, as a VIRUSCMD= command, by writing VIRUS.RPT.
//
// The scanner's deleting M.FLG must not end the turn: the sorter has yet to
// judge the copy, and the next sorter's copy of the same name would take its
// place. So the turn is held by a second flag file, M$.FLG, that only the
// sorter deletes, once it is done; other sorters see a flag file either way.
//
// Every wait here polls through the message pump, so other work runs and no
// core is spun. Timers read the clock's minutes and seconds only, the hour
// left out: they read true for waits of less than an hour, and every limit
// here is shorter.
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/message_pump.h"
#include "platform/process.h"
#include "sorter/build.h"
#include "sorter/message_files.h"
#include "sorter/sorter_files.h"
#include "sorter/virus_scan.h"

namespace sorter {
namespace {

// A flag file that shows no change for longer was left by a scan that ended
// without removing it.
constexpr int kAbandonedFlagSeconds = 300;
// How long a copy left by an earlier scan may still be the scanner's.
constexpr int kLeftOverCopySeconds = 10;
// In the current directory, the installation directory.
constexpr const char* kReport = "VIRUS.RPT";

class MinuteTimer {
 public:
  MinuteTimer() : start_(SecondsOfHour()) {}
  void Restart() { start_ = SecondsOfHour(); }
  int Seconds() const {
    const int elapsed = SecondsOfHour() - start_;
    return elapsed < 0 ? elapsed + 3600 : elapsed;
  }

 private:
  static int SecondsOfHour() {
    const plat::LocalTime now = plat::GetClock().Now();
    return now.minute * 60 + now.second;
  }

  int start_;
};

void Poll() { plat::WaitForMessageOrTimeout(plat::kPollIntervalMs); }

// The flag file the scanner is given.
ShortString FlagFile(const SorterConfig& config, const ShortString& base) { return MessageFile(config, base, "FLG"); }

// The flag file that holds the turn: M$.FLG beside M.FLG.
ShortString TurnFile(const SorterConfig& config, const ShortString& base) {
  ShortString stem = base;
  if (stem.ends_with(".")) stem.pop_back();
  return StoreFile(config, stem + "$.FLG");
}

void CreateFlagFile(const ShortString& name) {
  plat::RecordFile file(plat::Dos(), 1);
  CheckFileOperation(RewriteRecords(file, name, kExclusive), "Rewrite", name);
  file.Close();
}

// The first flag file a search of the store finds: its name and DOS time
// stamp. False when there is none.
bool FindFlagFile(const SorterConfig& config, ShortString& name, std::uint32_t& time) {
  plat::FindState search;
  if (FindFirst(StoreFile(config, "*.FLG"), plat::kAttrNormal, search, name) != plat::kOk) return false;
  time = search.found.time;
  return true;
}

// The flag files in the store, counted up to limit.
int CountFlagFiles(const SorterConfig& config, int limit) {
  plat::FindState search;
  ShortString found;
  int count = 0;
  for (int e = FindFirst(StoreFile(config, "*.FLG"), plat::kAttrNormal, search, found); e == plat::kOk && count < limit;
       e = FindNext(search, found))
    ++count;
  return count;
}

// Returns when a search finds no flag file. The flag files found are taken
// to be abandoned, and deleted, once they have shown the same time stamp for
// longer than the limit; a new time stamp starts the timer again. The two
// flag files of one scan are made together, so they go together.
void WaitForOtherScans(const SorterConfig& config) {
  ShortString name;
  std::uint32_t watched = 0;
  if (!FindFlagFile(config, name, watched)) return;
  MinuteTimer timer;
  for (std::uint32_t seen = 0;;) {
    Poll();
    if (!FindFlagFile(config, name, seen)) return;
    if (seen != watched) {
      watched = seen;
      timer.Restart();
    } else if (timer.Seconds() > kAbandonedFlagSeconds) {
      DeleteFile(StoreFile(config, name));  // a failure is ignored: the next look tries again
    }
  }
}

// Makes our own flag files. Another sorter may have looked at the same
// moment as we did and made its own: each then sees more flag files than its
// two and gives way, so that two scans never run at once.
bool ClaimTurn(const SorterConfig& config, const ShortString& base) {
  CreateFlagFile(TurnFile(config, base));
  CreateFlagFile(FlagFile(config, base));
  if (CountFlagFiles(config, 3) == 2) return true;
  DeleteFile(FlagFile(config, base));
  DeleteFile(TurnFile(config, base));
  return false;
}

// Sorters that gave way to each other each wait a time of their own, so
// that one of them goes first the next time.
void GiveWay() {
  static std::minstd_rand random(std::random_device{}());
  for (auto polls = 1 + random() % 10; polls > 0; --polls) Poll();
}

// A copy of the same name left by an earlier scan is given a while to go
// before it is deleted; one that cannot be deleted is replaced by the copy.
void ClearLeftOverCopy(const ShortString& copy) {
  const MinuteTimer timer;
  while (FileExists(copy)) {
    if (timer.Seconds() > kLeftOverCopySeconds) {
      DeleteFile(copy);
      return;
    }
    Poll();
  }
}

// The report counts once it can be opened exclusively: when no program of
// the system holds it any more.
bool ReportReady() {
  plat::DosFile report;
  return OpenFile(report, kReport, kExclusive) == plat::kOk;
}

// No time limit: a scanner that never signals keeps the sorter waiting, and
// a sorter waiting for its turn removes the flag file after 300 seconds.
void WaitForScanner(const SorterConfig& config, const ShortString& base) {
  const ShortString flag = FlagFile(config, base);
  while (FileExists(flag)) {
    if (!config.virusCmd.empty() && ReportReady()) return;
    Poll();
  }
}

}  // namespace

void BeginAttachmentScan(const SorterConfig& config, const ShortString& base, const ShortString& copy) {
  for (;;) {
    WaitForOtherScans(config);
    if (ClaimTurn(config, base)) break;
    GiveWay();
  }
  // A report left by an earlier scan would end the coming wait before the
  // scanner had looked at the copy.
  DeleteFile(kReport);
  ClearLeftOverCopy(copy);
}

void RunVirusScanner(const SorterConfig& config, const ShortString& base, const ShortString& copy) {
  const std::string command =
      config.virusCmd.empty() ? "VIRUS.BAT " + VirusBatArguments(copy, base) : config.virusCmd.str();
  const bool started = plat::WinExec(command, plat::SW_SHOWNORMAL) > 31;
  WaitMilliseconds(1000);
  // A scanner that did not start would never signal; the copy stays as it
  // was, and the attachment is clean.
  if (started) WaitForScanner(config, base);
}

void EndAttachmentScan(const SorterConfig& config, const ShortString& base) {
  // The turn last: while it is held, no other sorter starts a scanner that
  // could write a new report.
  DeleteFile(kReport);
  DeleteFile(FlagFile(config, base));
  DeleteFile(TurnFile(config, base));
}

ShortString RemovalMark(Removal removal) { return removal == Removal::kCopyGone ? "/D " : "/T "; }

}  // namespace sorter
