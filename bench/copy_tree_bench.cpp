// The installer's copy of a 200 MB medium of mixed file sizes, as a user
// sees it run (the main window and the copy window on Qt's offscreen
// platform, the gauges moving by 2048 bytes a block, the window messages
// looked at between blocks), beside `cp -r --preserve=timestamps` of the
// same tree in the same run. Best of several rounds each; prints the times
// and, last, their ratio. It never passes or fails.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/file_probe.h"
#include "common/gemevar.h"
#include "installer/disk_copy.h"
#include "installer/main.h"
#include "installer/setupvar.h"
#include "installer/startup.h"
#include "platform/qt/qt_application.h"
#include "tests/support/dos_tree.h"

extern char** environ;

namespace {

constexpr int kRounds = 5;
constexpr std::int64_t kMediumBytes = 200'000'000;
namespace fs = std::filesystem;

struct TreeFigures {
  int files = 0;
  std::int64_t bytes = 0;
};

// 200 MB: large programs and archives, many middling files,
// and a crowd of small ones, spread over nested directories.
TreeFigures MakeMedium(const testing_support::DosTree& tree) {
  std::mt19937 random(1997);
  std::string noise(8 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  TreeFigures figures;
  auto put = [&](const std::string& name, std::size_t size) {
    std::string bytes;
    while (bytes.size() < size)
      bytes.append(noise, random() % (noise.size() / 2), std::min(size - bytes.size(), noise.size() / 2));
    tree.Write("SRC/" + name, bytes);
    ++figures.files;
    figures.bytes += static_cast<std::int64_t>(size);
  };
  for (int i = 0; i < 2000; ++i)
    put("TEXT/T" + std::to_string(i % 20) + "/S" + std::to_string(i / 20 % 5) + "/NOTE" + std::to_string(i) + ".TXT",
        random() % 8192);
  for (int i = 0; i < 400; ++i)
    put("DATA/D" + std::to_string(i % 8) + "/FILE" + std::to_string(i) + ".DAT", 16'384 + random() % 180'000);
  for (int i = 0; figures.bytes < kMediumBytes; ++i)
    put("PROGRAMS/BIG" + std::to_string(i) + ".EXE",
        std::min<std::size_t>((2 + random() % 9) << 20, static_cast<std::size_t>(kMediumBytes - figures.bytes)));
  for (int n = 2; n <= kDiskSetSize; ++n) tree.Write("SRC/DISK." + std::to_string(n), "label\r\n");
  return figures;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeCp(const std::string& source, const std::string& target) {
  const char* argv[] = {"cp", "-r", "--preserve=timestamps", source.c_str(), target.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || status != 0) {
    std::fprintf(stderr, "cp failed\n");
    std::exit(1);
  }
  return Seconds(start);
}

// The installer's copy of a one-directory medium into C:\DST: the ranges
// of the gauges walked, then the tree copied, with its windows up.
double TimeInstallerCopy(TInstallation& window) {
  SourceDir = "C:\\SRC";
  FindDiskLayout();
  InstallDir = InstallRoot = "C:\\DST";
  ForceDirectory(InstallDir, true);
  CancelRequested = false;
  CopyWindow& copy = window.CreateCopyWindow();
  const auto start = std::chrono::steady_clock::now();
  CopyDistribution(window, copy);
  const double seconds = Seconds(start);
  window.ReleaseCopyWindow();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing_support::DosTree tree;
  plat::GuiApplication application(argc, argv);
  application.SetTitle("Installation");
  const TreeFigures figures = MakeMedium(tree);
  TInstallation window;
  window.show();
  window.Timer1->stop();

  double cp = 1e9, installer = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    cp = std::min(cp, TimeCp(tree.Host("SRC"), tree.Host("CP")));
    fs::remove_all(tree.Host("CP"));
    installer = std::min(installer, TimeInstallerCopy(window));
    fs::remove_all(tree.Host("DST"));
  }
  std::printf("medium: %d files, %.1f MB, in %s\n", figures.files, static_cast<double>(figures.bytes) / 1e6,
              tree.root().c_str());
  std::printf("cp -r --preserve=timestamps:   %7.3f s  (best of %d)\n", cp, kRounds);
  std::printf("installer copy with windows:   %7.3f s  (best of %d)\n", installer, kRounds);
  std::printf("ratio installer copy / cp:     %7.2f\n", installer / cp);
  return 0;
}
