// Test helper: runs WriteIniString(section, key, value, file) and kills
// itself at a chosen host call of the write, as a crash or a kill would end
// it: "write N" in the middle of the Nth write (half of it written), "fsync N"
// before the Nth fsync, "rename N" right after the Nth rename. It says "done"
// when the write ends before the chosen call comes.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/ini_file.h"
#include "platform/host_calls_posix.h"

namespace {

int g_killAt = 0;
int g_calls = 0;

bool KillNow() { return ++g_calls == g_killAt; }

ssize_t WriteHalfThenDie(int fd, const void* buffer, std::size_t n) {
  if (!KillNow()) return plat::RealHost().write(fd, buffer, n);
  plat::RealHost().write(fd, buffer, n / 2);
  std::raise(SIGKILL);
  return -1;
}

int DieBeforeSync(int fd) {
  if (KillNow()) std::raise(SIGKILL);
  return plat::RealHost().fsync(fd);
}

int DieAfterRename(const char* from, const char* to) {
  const int rc = plat::RealHost().rename(from, to);
  if (KillNow()) std::raise(SIGKILL);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  g_killAt = std::atoi(argv[6]);
  const char* call = argv[5];
  plat::ScopedHostCall write(&plat::HostCalls::write, std::strcmp(call, "write") == 0 ? WriteHalfThenDie
                                                                                       : plat::RealHost().write);
  plat::ScopedHostCall fsync(&plat::HostCalls::fsync, std::strcmp(call, "fsync") == 0 ? DieBeforeSync
                                                                                       : plat::RealHost().fsync);
  plat::ScopedHostCall rename(&plat::HostCalls::rename, std::strcmp(call, "rename") == 0 ? DieAfterRename
                                                                                          : plat::RealHost().rename);
  WriteIniString(argv[2], argv[3], argv[4], argv[1]);
  std::cout << "done" << std::endl;
  return 0;
}
