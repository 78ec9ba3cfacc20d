// Test helper: opens a DOS path with an open mode through the layer, says
// "opened" or "failed N", then holds the file until it reads "close" (and
// says "closed") or until its input ends. With a third argument it holds the
// file for that many milliseconds instead, then closes it and ends. With
// "--race" it says "ready" and opens only when it reads "go", so that several
// holders open at one moment; and (on a POSIX host) no host-wide directory
// lets it open a file there, as for another user's guard file under
// fs.protected_regular or a host without /dev/shm. It is built for both
// hosts, so that a test can hold a file in a process of either build.
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "platform/file_services.h"

#ifndef _WIN32
#include "platform/host_calls_posix.h"

namespace {

int OpenOutsideHostWideDirectories(const char* path, int flags, mode_t mode) {
  if (std::strncmp(path, "/dev/shm/", 9) == 0 || std::strncmp(path, "/tmp/qel-", 9) == 0) {
    errno = EACCES;
    return -1;
  }
  return plat::RealHost().open(path, flags, mode);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const bool race = argc == 4 && std::strcmp(argv[3], "--race") == 0;
#ifndef _WIN32  // the host-wide directories are those of a POSIX host
  plat::ScopedHostCall open(&plat::HostCalls::open, race ? OpenOutsideHostWideDirectories : plat::RealHost().open);
#endif
  std::string line;
  if (race) {
    std::cout << "ready" << std::endl;
    if (!std::getline(std::cin, line) || line != "go") return 2;
  }
  plat::DosFile file;
  const auto mode = plat::OpenMode(static_cast<std::uint8_t>(std::strtoul(argv[2], nullptr, 0)));
  const int e = plat::Dos().Open(argv[1], mode, file);
  std::cout << (e == 0 ? std::string("opened") : "failed " + std::to_string(e)) << std::endl;
  if (argc == 4 && !race) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::strtoul(argv[3], nullptr, 10)));
    file.Close();
    std::cout << "closed" << std::endl;
    return 0;
  }
  while (std::getline(std::cin, line)) {
    if (line == "close") {
      file.Close();
      std::cout << "closed" << std::endl;
    }
  }
  return 0;
}
