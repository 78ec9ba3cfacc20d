// WriteIniString on a 1 MB INI file, beside two plain copies of the same file
// made in the same run: the engine reads the whole file and writes it whole
// once more, so a write should cost about what two copies cost. Prints the
// times and their ratio; it never passes or fails.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/ini_file.h"
#include "tests/support/dos_tree.h"

namespace {

constexpr int kRounds = 20;

// Gate sections as the installer writes them, up to 1 MB, with [Launch] last.
std::string MegabyteIni() {
  std::string text;
  for (int i = 0; text.size() < 1'000'000; ++i) {
    const std::string n = std::to_string(i);
    text += "[Gate" + n + "]\r\nGATENAME=gate" + n + ".example.com\r\nDIR=C:\\QEL3\\GATES\\G" + n + "\r\n\r\n";
  }
  return text + "[Launch]\r\nWaitInt=5\r\n";
}

template <typename Work>
double MillisecondsPerRound(Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) work(i);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

}  // namespace

int main() {
  testing_support::DosTree tree;
  const std::string ini = MegabyteIni();
  tree.Write("QEL3.INI", ini);

  const double write = MillisecondsPerRound(
      [](int i) { WriteIniString("Launch", "WaitInt", std::to_string(i), "C:\\QEL3.INI"); });
  const double copies = MillisecondsPerRound([&](int) {
    for (const char* copy : {"COPY1.INI", "COPY2.INI"})
      std::filesystem::copy_file(tree.Host("QEL3.INI"), tree.Host(copy),
                                 std::filesystem::copy_options::overwrite_existing);
  });

  std::printf("INI file of %zu bytes in %s, %d rounds each\n", ini.size(), tree.root().c_str(), kRounds);
  std::printf("WriteIniString:          %8.2f ms\n", write);
  std::printf("two plain copies of it:  %8.2f ms\n", copies);
  std::printf("ratio:                   %8.2f\n", write / copies);
  return 0;
}
