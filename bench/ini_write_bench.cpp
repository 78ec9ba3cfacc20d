// WriteIniString on a 1 MB INI file beside its floor in the same run: a plain
// C program doing the same durable replacement (read the file, write the new
// content into a temporary file, fsync it, rename it over the file, fsync
// the directory). Best of several rounds each, taken in turns; prints the
// times and, last, their ratio. It never passes or fails.
//
//   ini_write_bench [ROUNDS]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "tests/support/dos_tree.h"

namespace {

// Gate sections as the installer writes them, up to 1 MB, with [Launch] last.
std::string MegabyteIni() {
  std::string text;
  for (int i = 0; text.size() < 1'000'000; ++i) {
    const std::string n = std::to_string(i);
    text += "[Gate" + n + "]\r\nGATENAME=gate" + n + ".example.com\r\nDIR=C:\\QEL3\\GATES\\G" + n + "\r\n\r\n";
  }
  return text + "[Launch]\r\nWaitInt=5\r\n";
}

double MillisecondsOf(void (*work)(const testing_support::DosTree&, int), const testing_support::DosTree& tree,
                      int round) {
  const auto start = std::chrono::steady_clock::now();
  work(tree, round);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Engine(const testing_support::DosTree&, int round) {
  WriteIniString("Launch", "WaitInt", std::to_string(round), "C:\\QEL3.INI");
}

void Check(bool done) {
  if (!done) {
    std::perror("floor");
    std::exit(1);
  }
}

// The same change made with POSIX calls alone: the new value in place of the
// old one, the rest of the file as it was.
void Floor(const testing_support::DosTree& tree, int round) {
  const std::string path = tree.Host("FLOOR.INI");
  const std::string temporary = tree.Host("FLOOR.$$$");
  static std::vector<char> text(2 << 20);
  const int in = ::open(path.c_str(), O_RDONLY);
  Check(in >= 0);
  std::size_t size = 0;
  for (ssize_t n; (n = ::read(in, text.data() + size, text.size() - size)) > 0;) size += static_cast<std::size_t>(n);
  const std::string_view content(text.data(), size);
  const std::size_t value = content.rfind("WaitInt=") + 8;
  const std::size_t end = content.find("\r\n", value);
  const std::string newValue = std::to_string(round);
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Check(out >= 0);
  Check(::write(out, text.data(), value) == static_cast<ssize_t>(value));
  Check(::write(out, newValue.data(), newValue.size()) == static_cast<ssize_t>(newValue.size()));
  Check(::write(out, text.data() + end, size - end) == static_cast<ssize_t>(size - end));
  Check(::fsync(out) == 0);
  Check(::close(out) == 0);
  Check(::rename(temporary.c_str(), path.c_str()) == 0);
  ::close(in);
  const int dir = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
  Check(dir >= 0 && ::fsync(dir) == 0);
  ::close(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  testing_support::DosTree tree;
  const std::string ini = MegabyteIni();
  tree.Write("QEL3.INI", ini);
  tree.Write("FLOOR.INI", ini);
  double engine = 1e9, floor = 1e9;
  for (int round = 0; round < rounds; ++round) {
    engine = std::min(engine, MillisecondsOf(Engine, tree, round));
    floor = std::min(floor, MillisecondsOf(Floor, tree, round));
  }
  if (tree.Read("QEL3.INI") != tree.Read("FLOOR.INI")) std::printf("the two files differ\n");
  std::printf("INI file of %zu bytes in %s, best of %d rounds each\n", ini.size(), tree.root().c_str(), rounds);
  std::printf("WriteIniString:                     %8.2f ms\n", engine);
  std::printf("the durable replacement in C:       %8.2f ms\n", floor);
  std::printf("ratio WriteIniString / floor:       %8.2f\n", engine / floor);
  return 0;
}
