// Test helper of the Windows build: opens a DOS path with an open mode
// through the layer, writes "opened" or "failed N" into the flag file
// (a host path) and holds the file until the flag file is deleted, for at
// most 30 seconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file_services.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  plat::DosFile file;
  const auto mode = plat::OpenMode(static_cast<std::uint8_t>(std::strtoul(argv[2], nullptr, 0)));
  const int e = plat::Dos().Open(ShortString(argv[1]), mode, file);
  const std::string flag = argv[3];
  const std::string written = flag + ".new";
  if (FILE* out = std::fopen(written.c_str(), "wb")) {
    std::fputs(e == 0 ? "opened" : ("failed " + std::to_string(e)).c_str(), out);
    std::fclose(out);
  }
  MoveFileA(written.c_str(), flag.c_str());
  for (int waited = 0; waited < 30000 && GetFileAttributesA(flag.c_str()) != INVALID_FILE_ATTRIBUTES; waited += 5)
    Sleep(5);
  return 0;
}
