// A stand-in for Wine in the process tests, under the names wine and
// wineserver (links to it). Each run appends one line to QEL_FAKE_WINE_LOG:
// its name, working directory, the WINEPREFIX, LC_ALL, LC_CTYPE, WINEDEBUG
// and WINEDLLOVERRIDES it was given, then its arguments, separated by NUL
// bytes. "wine wineboot --init" also makes what the layer looks for in a new
// prefix (drive_c with windows/system32/kernel32.dll and users, the default
// dosdevices) after QEL_FAKE_WINE_BOOT_MS milliseconds (default 200), and
// ends with QEL_FAKE_WINE_BOOT_EXIT (default 0); any other run of wine ends
// with QEL_FAKE_WINE_EXIT (default 0).

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : fallback;
}

void MakePrefix(const fs::path& prefix) {
  fs::create_directories(prefix / "drive_c/windows/system32");
  fs::create_directories(prefix / "drive_c/users/Public");
  std::ofstream(prefix / "drive_c/windows/system32/kernel32.dll") << "MZ";
  std::ofstream(prefix / "drive_c/windows/win.ini") << "[windows]\r\n";
  fs::create_directories(prefix / "dosdevices");
  fs::create_symlink("../drive_c", prefix / "dosdevices/c:");
  fs::create_symlink("/", prefix / "dosdevices/z:");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = fs::path(argv[0]).filename().string();
  std::string record = name;
  for (const char* field : {"", "WINEPREFIX", "LC_ALL", "LC_CTYPE", "WINEDEBUG", "WINEDLLOVERRIDES"})
    record.append(1, '\0').append(*field == '\0' ? fs::current_path().string() : Env(field));
  for (int i = 1; i < argc; ++i) record.append(1, '\0').append(argv[i]);
  std::ofstream(Env("QEL_FAKE_WINE_LOG"), std::ios::app | std::ios::binary) << record << '\n';
  if (name != "wine") return 0;
  if (argc == 3 && std::string(argv[1]) == "wineboot" && std::string(argv[2]) == "--init") {
    std::this_thread::sleep_for(std::chrono::milliseconds(EnvNumber("QEL_FAKE_WINE_BOOT_MS", 200)));
    MakePrefix(Env("WINEPREFIX"));
    return EnvNumber("QEL_FAKE_WINE_BOOT_EXIT", 0);
  }
  return EnvNumber("QEL_FAKE_WINE_EXIT", 0);
}
