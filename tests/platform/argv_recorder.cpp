// A program for the process tests: appends one line that tells how it was
// started (working directory, COMSPEC, arguments, separated by NUL bytes) to
// the file named by QEL_RECORDER_LOG, and exits with the status given in
// QEL_RECORDER_EXIT (0 without it).
#include <cstdlib>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  const char* log = std::getenv("QEL_RECORDER_LOG");
  if (log == nullptr) return 99;
  std::string record = std::filesystem::current_path().string();
  record.push_back('\0');
  if (const char* comspec = std::getenv("COMSPEC")) record += comspec;
  for (int i = 1; i < argc; ++i) {
    record.push_back('\0');
    record += argv[i];
  }
  record.push_back('\n');
  std::ofstream(log, std::ios::app | std::ios::binary) << record;
  const char* status = std::getenv("QEL_RECORDER_EXIT");
  return status != nullptr ? std::atoi(status) : 0;
}
