// Test helper: sets COUNT keys of a section of an INI file one after
// another, each by its own WriteIniString, as a program of the system that
// writes its settings does: key SECTION<i> gets the value <i>. With PAUSE it
// waits that many milliseconds after each write, so that its writes spread
// over the work of other programs. It says "failed <i> <code> at <place>"
// for every write that ends in the run-time error, then "done".
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "common/ini_file.h"
#include "platform/io_error.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  const std::string section = argv[2];
  const int count = std::atoi(argv[3]);
  const auto pause = std::chrono::milliseconds(argc == 5 ? std::atoi(argv[4]) : 0);
  for (int i = 0; i < count; ++i) {
    try {
      WriteIniString(section, section + std::to_string(i), std::to_string(i), argv[1]);
    } catch (const plat::RuntimeIoError& e) {
      std::cout << "failed " << i << " " << e.code() << " at " << e.place() << std::endl;
    }
    std::this_thread::sleep_for(pause);
  }
  std::cout << "done" << std::endl;
  return 0;
}
