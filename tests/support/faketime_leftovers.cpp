#include "tests/support/faketime_leftovers.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {
namespace {

// The process id a leftover is named by, 0 when the name is none of faketime's.
long FaketimeProcess(const std::string& name) {
  for (const char* prefix : {"sem.faketime_sem_", "faketime_shm_"}) {
    const std::string p = prefix;
    if (name.compare(0, p.size(), p) != 0 || name.size() == p.size()) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + p.size(), &end, 10);
    return *end == '\0' && pid > 0 ? pid : 0;
  }
  return 0;
}

}  // namespace

void RemoveFaketimeLeftovers() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (const fs::directory_entry& entry : fs::directory_iterator("/dev/shm", ec)) {
    const long pid = FaketimeProcess(entry.path().filename().string());
    if (pid == 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    // A faketime that has just been given the id of one that ended makes its
    // files anew: leave what is younger than a few seconds.
    const auto written = fs::last_write_time(entry.path(), ec);
    if (ec || now - written < std::chrono::seconds(5)) continue;
    fs::remove(entry.path(), ec);  // another user's stays
  }
}

}  // namespace testing_support
