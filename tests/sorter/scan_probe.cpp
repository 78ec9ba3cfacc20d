// Test helper: a stand-in for a site's virus scanner, run by VIRUS.BAT or as
// the VIRUSCMD= command, in the installation directory:
//   scan_probe [--hold MS] [--report] LOG ARGUMENT...
// It appends one line to LOG: "scan", then each argument in brackets, with
// "(exists)" after one that names an existing host file or directory. Then
// it waits MS milliseconds (20 without --hold), and deletes every file that
// an argument names (for a directory, every file in it) whose content holds
// the word INFECTED. With --report it writes VIRUS.RPT last, under another
// name first. While it runs, the file SCANNING.NOW exists; finding one there
// at its start means that another scan runs at the same time, and the line
// "overlap" goes to LOG first.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Append(const std::string& log, const std::string& line) {
  // One write per line: several probes may append at once.
  std::FILE* out = std::fopen(log.c_str(), "a");
  if (out == nullptr) std::exit(3);
  const std::string text = line + "\n";
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

void DeleteIfInfected(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  if (content.find("INFECTED") != std::string::npos) fs::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  long holdMs = 20;
  bool report = false;
  while (!words.empty() && words.front().starts_with("--")) {
    if (words.front() == "--report") {
      report = true;
      words.erase(words.begin());
    } else if (words.front() == "--hold" && words.size() > 1) {
      holdMs = std::strtol(words[1].c_str(), nullptr, 10);
      words.erase(words.begin(), words.begin() + 2);
    } else {
      return 2;
    }
  }
  if (words.empty()) return 2;
  const std::string log = words.front();
  words.erase(words.begin());

  std::FILE* marker = std::fopen("SCANNING.NOW", "wx");
  if (marker == nullptr) Append(log, "overlap");
  std::string line = "scan";
  for (const std::string& word : words) line += " [" + word + "]" + (fs::exists(word) ? "(exists)" : "");
  Append(log, line);
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  for (const std::string& word : words) {
    if (fs::is_directory(word)) {
      for (const auto& entry : fs::directory_iterator(word))
        if (entry.is_regular_file()) DeleteIfInfected(entry.path());
    } else if (fs::is_regular_file(word)) {
      DeleteIfInfected(word);
    }
  }
  if (marker != nullptr) {
    std::fclose(marker);
    fs::remove("SCANNING.NOW");
  }
  if (report) {
    std::ofstream("VIRUS.TMP") << "scanned\n";
    fs::rename("VIRUS.TMP", "VIRUS.RPT");
  }
  return 0;
}
