// The store the sorter's benchmarks run on, and how they run a program over
// it: an installation of ten gates whose GATES\FILES holds waiting messages
// of three recipients each, as QEL_DRIVES maps it for a sorter run there.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sorter_bench {

inline constexpr int kGates = 10;
inline constexpr int kRecipients = 3;

struct Store {
  std::string root;  // host directory that is C:
  std::string install() const { return root + "/QEL3"; }
};

void WriteFile(const std::string& path, const std::string& bytes);

// An empty store: QEL3.INI with the ten gates, their directories, the
// character tables.
Store MakeTree();

// One recipient's index entry: the message's base, its line number and the
// gate it goes to.
struct Delivery {
  std::string base;
  std::int16_t line = 0;
  int gate = 0;
};

// The same waiting messages M0000000. ... in every store of whole, and each
// in one store of shares in turn (message m in shares[m % shares.size()]),
// written one message for all stores at once: the stores' files then lie
// side by side on the disk, so that what the file system does with a region
// of it (ext4 passes over the inodes of files deleted there in the last
// minutes when it makes a file) weighs on each store alike. Returns the
// deliveries of every message, in order.
std::vector<Delivery> FillStores(const std::vector<Store>& whole, int messages,
                                 const std::vector<Store>& shares = {});

// What a store holds against the deliveries its messages must have: index
// entries missing, index entries beyond them, and marks of passes left.
struct DeliveryAudit {
  long lost = 0;
  long doubled = 0;
  long marksLeft = 0;
};
DeliveryAudit AuditDeliveries(const Store& store, const std::vector<Delivery>& deliveries);

// Starts a program in the store's installation directory, unattended, with
// the drive map drives.
pid_t Start(const std::vector<std::string>& words, const Store& store, const std::string& drives);
// Waits for a started program, which must end with 0; returns its peak
// resident memory in KB, and the processor time it took in cpuSeconds.
long WaitForEnd(pid_t pid, const char* label, double* cpuSeconds = nullptr);

// The drive map of a store for a sorter; policy is "" (mixed) or ":upper".
std::string DrivesOf(const Store& store, const char* policy = "");
// The floor's words: the program and its parameters, for a store; for the
// share-th of count floors that divide the store's messages among them when
// count is more than 1.
std::vector<std::string> FloorWords(const Store& store, int share = 0, int count = 1);

double Seconds(std::chrono::steady_clock::time_point since);

// Deletes the stores, then waits for ext4 to forget them: the deleted files'
// inodes stay in its way for a minute once their blocks are written back,
// and a run that follows a large deletion at once pays for it, the more the
// shorter it is.
void RemoveStores(const std::vector<Store>& stores);

}  // namespace sorter_bench
