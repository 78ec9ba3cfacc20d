/*
 * Builds throwaway stores on disk, fills them with reproducible messages, runs child processes
 * over them and compares the result with what the messages require. A caller takes stores from
 * MakeTree, hands them to FillStores, keeps the deliveries it returns, runs programs with Start
 * and WaitForEnd, and gives those deliveries to AuditDeliveries. Nothing is remembered between
 * calls: the state lies in the directories, and the audit rebuilds each index file's path from a
 * delivery's gate and base. A failed mkdtemp or child ends the whole calling process.
 */
#include "bench/sorter_store.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <utility>

namespace sorter_bench {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, so the audit counts its entries as lost.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

double CpuSeconds(const struct rusage& usage) {
  auto seconds = [](const struct timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Store MakeTree() {
  std::string tmpl = (fs::temp_directory_path() / "qelbench.XXXXXX").string();
  // mkdtemp overwrites the X's in place, so tmpl afterwards holds the real root.
  if (::mkdtemp(tmpl.data()) == nullptr) std::exit(1);
  Store s{tmpl};
  fs::create_directories(s.install() + "/GATES/FILES");
  std::string identity;
  for (int c = 0; c < 256; ++c) identity.push_back(static_cast<char>(c));
  WriteFile(s.install() + "/UNIX.ICV", identity);
  WriteFile(s.install() + "/UNIX.OCV", identity);
  std::vector<std::string> ini = {"[GENERAL]", "QELADMIN=POSTMASTER@G0.EXAMPLE", ""};
  for (int g = 0; g < kGates; ++g) {
    ini.insert(ini.end(), {"[GATE" + std::to_string(g) + "]", "DIR=GATES\\G" + std::to_string(g),
                           "GATENAME=G" + std::to_string(g) + ".EXAMPLE", "PROGRAM=GATE" + std::to_string(g) + ".EXE",
                           ""});
    fs::create_directories(s.install() + "/GATES/G" + std::to_string(g));
  }
  WriteFile(s.install() + "/QEL3.INI", Crlf(ini));
  return s;
}

std::vector<Delivery> FillStores(const std::vector<Store>& whole, int messages, const std::vector<Store>& shares) {
  // The fixed seed gives every call the same gates, so rounds over fresh stores do the same work.
  std::mt19937 random(42);
  std::vector<Delivery> deliveries;
  char base[16];
  for (int m = 0; m < messages; ++m) {
    // The base keeps its trailing dot (M0000012.), so MSG, STA and IDX are appended directly.
    std::snprintf(base, sizeof base, "M%07d.", m);
    std::vector<std::string> lines = {"101 SENDER@G1.EXAMPLE"};
    for (int r = 0; r < kRecipients; ++r) {
      const int gate = static_cast<int>(random() % kGates);
      lines.push_back("201 USER" + std::to_string(r) + "@G" + std::to_string(gate) + ".EXAMPLE");
      deliveries.push_back({base, static_cast<std::int16_t>(lines.size()), gate});
    }
    lines.insert(lines.end(), {"301 BENCH", "900 ONE LINE OF TEXT", "900 AND ANOTHER"});
    auto write = [&](const Store& s) {
      const std::string stem = s.install() + "/GATES/FILES/" + base;
      WriteFile(stem + "MSG", Crlf(lines));
      // The explicit length is needed: the literal starts with a NUL and would otherwise give an
      // empty string.
      WriteFile(stem + "STA", std::string("\0\0\3\0", 4));
    };
    for (const Store& s : whole) write(s);
    if (!shares.empty()) write(shares[static_cast<std::size_t>(m) % shares.size()]);
  }
  return deliveries;
}

DeliveryAudit AuditDeliveries(const Store& store, const std::vector<Delivery>& deliveries) {
  // Line numbers each index file must hold, against what it holds.
  std::map<std::string, std::multiset<std::int16_t>> expected;
  for (const Delivery& d : deliveries)
    expected[store.install() + "/GATES/G" + std::to_string(d.gate) + "/" + d.base + "IDX"].insert(d.line);
  DeliveryAudit audit;
  for (int g = 0; g < kGates; ++g) {
    for (const auto& entry : fs::directory_iterator(store.install() + "/GATES/G" + std::to_string(g))) {
      const std::string bytes = ReadFile(entry.path().string());
      std::multiset<std::int16_t> held;
      for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
        held.insert(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                              static_cast<unsigned char>(bytes[at + 1]) << 8));
      auto wanted = expected.find(entry.path().string());
      // Each held entry uses up one expected entry. With 2 and 4 expected and 2, 2 held, the
      // second 2 counts as doubled and the 4 stays behind as lost. An entry in an unexpected file
      // is doubled too.
      for (std::int16_t line : held) {
        if (wanted == expected.end() || wanted->second.count(line) == 0) {
          ++audit.doubled;
        } else {
          // Erasing through the iterator removes a single entry; erasing by value would remove all
          // equal ones.
          wanted->second.erase(wanted->second.find(line));
        }
      }
    }
  }
  for (const auto& [path, lines] : expected) audit.lost += static_cast<long>(lines.size());
  for (const auto& entry : fs::directory_iterator(store.install() + "/GATES/FILES"))
    if (entry.path().extension() == ".PAS") ++audit.marksLeft;
  return audit;
}

pid_t Start(const std::vector<std::string>& words, const Store& store, const std::string& drives) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QEL_DRIVES", drives.c_str(), 1);
    ::setenv("QEL_UNATTENDED", "1", 1);
    // The directory changes before execv, so a relative program path is resolved from the
    // installation directory. The child leaves by _exit, which does not flush stdio buffers copied
    // from the parent.
    if (::chdir(store.install().c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

long WaitForEnd(pid_t pid, const char* label, double* cpuSeconds) {
  int status = 0;
  // wait4 reports this child's usage alone, so children running side by side don't blur each
  // other's figures.
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed with status %d\n", label, status);
    std::exit(1);
  }
  if (cpuSeconds != nullptr) *cpuSeconds = CpuSeconds(usage);
  return usage.ru_maxrss;
}

std::string DrivesOf(const Store& store, const char* policy) { return "C=" + store.root + policy; }

std::vector<std::string> FloorWords(const Store& store, int share, int count) {
  std::vector<std::string> words = {SORTER_FLOOR, store.install(), std::to_string(kGates)};
  if (count > 1) words.insert(words.end(), {std::to_string(share), std::to_string(count)});
  return words;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void RemoveStores(const std::vector<Store>& stores) {
  for (const Store& s : stores) fs::remove_all(s.root);
  ::sync();
  // The wait comes after the sync because the minute counts from the write-back; it is spent even
  // when the list is empty.
  std::this_thread::sleep_for(std::chrono::seconds(61));
}

}  // namespace sorter_bench
