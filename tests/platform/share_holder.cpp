// Test helper: opens a DOS path with an open mode through the layer, says
// "opened" or "failed N", then holds the file until it reads "close" (and
// says "closed") or until its input ends. With a third argument it holds the
// file for that many milliseconds instead, then closes it and ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "platform/file_services.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  plat::DosFile file;
  const auto mode = plat::OpenMode(static_cast<std::uint8_t>(std::strtoul(argv[2], nullptr, 0)));
  const int e = plat::Dos().Open(argv[1], mode, file);
  std::cout << (e == 0 ? std::string("opened") : "failed " + std::to_string(e)) << std::endl;
  if (argc == 4) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::strtoul(argv[3], nullptr, 10)));
    file.Close();
    std::cout << "closed" << std::endl;
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "close") {
      file.Close();
      std::cout << "closed" << std::endl;
    }
  }
  return 0;
}
