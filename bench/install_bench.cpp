// The installation's copies as a user meets them, each beside cp in the same
// run, best of several rounds each.
//
// An unattended installation by the built setup from the single-directory
// medium (the medium mapped read-only as D:, the gateway going to E:\QEL3),
// once from the medium as built and once from the same medium with large
// files added (kLargeFiles of 8 MB); the plain medium's installation is
// subtracted from the other's, so that what remains is the copy of the
// large files: against `cp -r --preserve=timestamps` of the same two
// media, the plain medium's copy subtracted in the same way. Each round
// runs the two installations one after the other, and the two copies, and
// the figure of the large files is the median of the rounds' differences:
// the plain installation alone (two seconds of it setup's wait) varies by
// more from one round to the next than the copy of the large files takes,
// so the best of each series, or the best difference, would show that
// variation rather than the copy.
//
// Setup's copy of INSTL32.EXE (CopyFileKeepDate, 7 MB, as the installer of a
// build with its debugging information is), in this process, against
// `cp --preserve=timestamps` of the same file.
//
//   install_bench [ROUNDS [SETUP MEDIUM]]     defaults: 5 rounds, the build's setup and single-directory medium
//
// SETUP and MEDIUM name another build's (an earlier one, say) to measure
// beside the same cp. Each installation's menu entries go to folders of the
// bench's own. The last line is the ratio of the installation's copy of the
// large files to cp's.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/file_utilities.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kLargeFiles = 45;
constexpr std::size_t kLargeFileBytes = 8'000'000;
constexpr std::size_t kInstallerBytes = 7'000'000;
constexpr int kCopiesOfTheInstallerARound = 10;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs a program to its end in dir with the environment given beside the
// process's own; the seconds it took. It must end with 0.
double Run(const std::vector<std::string>& words, const std::string& dir, const std::vector<std::string>& env = {}) {
  std::vector<std::string> environment = env;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO})  // the installation's report of itself
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  const bool ran = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0 &&
                   waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const double seconds = Seconds(start);
  posix_spawn_file_actions_destroy(&actions);
  if (!ran) {
    std::fprintf(stderr, "%s failed (status %d)\n", words[0].c_str(), status);
    std::exit(1);
  }
  return seconds;
}

std::string Noise(std::size_t size, std::mt19937& random) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct Best {
  double seconds = 1e9;
  void Take(double s) { seconds = std::min(seconds, s); }
};

double Median(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  const std::size_t middle = figures.size() / 2;
  return figures.size() % 2 == 1 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2;
}

class Scratch {
 public:
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "qelinstall.XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::exit(1);
    root_ = tmpl;
  }
  ~Scratch() { fs::remove_all(root_); }
  std::string operator/(const std::string& name) const { return root_ + "/" + name; }

 private:
  std::string root_;
};

// One unattended installation from a medium into an empty E:; its seconds.
double Install(const Scratch& scratch, const std::string& setup, const std::string& medium) {
  fs::remove_all(scratch / "E");
  fs::remove_all(scratch / "xdg");
  fs::create_directories(scratch / "E");
  fs::create_directories(scratch / "xdg/run");
  fs::permissions(scratch / "xdg/run", fs::perms::owner_all);
  ::sync();  // the run does not pay for writing back what came before
  return Run({setup, "D:\\", "/ANSWERS=C:\\ANSWERS.INI"}, scratch / "C",
             {"QEL_DRIVES=C=" + (scratch / "C") + ";D=" + medium + ":ro;E=" + (scratch / "E"), "QEL_UNATTENDED=1",
              "QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=" + (scratch / "xdg/data"),
              "XDG_CONFIG_HOME=" + (scratch / "xdg/config"), "XDG_RUNTIME_DIR=" + (scratch / "xdg/run")});
}

double CopyByCp(const Scratch& scratch, const std::string& medium) {
  fs::remove_all(scratch / "CP");
  ::sync();
  return Run({"cp", "-r", "--preserve=timestamps", medium, scratch / "CP"}, scratch / "C");
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string setup = argc > 3 ? argv[2] : QEL_SETUP;
  const std::string builtMedium = argc > 3 ? argv[3] : QEL_MEDIUM_SINGLE;
  const Scratch scratch;
  const std::string plain = scratch / "PLAIN", large = scratch / "LARGE";
  for (const std::string& medium : {plain, large}) Run({"cp", "-a", builtMedium + "/.", medium}, builtMedium);
  std::mt19937 random(1997);
  for (int i = 0; i < kLargeFiles; ++i)
    WriteFile(large + "/LARGE" + std::to_string(i) + ".DAT", Noise(kLargeFileBytes, random));
  fs::create_directories(scratch / "C/WINDOWS");
  WriteFile(scratch / "C/ANSWERS.INI", "[Wizard]\r\nTargetDir=E:\\QEL3\r\n");
  std::printf("%s from %s, and with %d files of %.0f MB added, best of %d rounds\n", setup.c_str(),
              builtMedium.c_str(), kLargeFiles, kLargeFileBytes / 1e6, rounds);

  Best installPlain, installLarge, cpPlain, cpLarge;
  std::vector<double> installations, copies;  // the large files' part of each round
  for (int round = 0; round < rounds; ++round) {
    // The one and the other first in turns.
    const bool installFirst = round % 2 == 0;
    double figures[4];
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == installFirst) {
        figures[0] = Install(scratch, setup, plain);
        figures[1] = Install(scratch, setup, large);
      } else {
        figures[2] = CopyByCp(scratch, plain);
        figures[3] = CopyByCp(scratch, large);
      }
    }
    installPlain.Take(figures[0]);
    installLarge.Take(figures[1]);
    cpPlain.Take(figures[2]);
    cpLarge.Take(figures[3]);
    installations.push_back(figures[1] - figures[0]);
    copies.push_back(figures[3] - figures[2]);
    std::printf("  round %d: installation %.3f s, with the large files %.3f s; cp %.3f s and %.3f s; "
                "the large files %.3f s against %.3f s\n",
                round + 1, figures[0], figures[1], figures[2], figures[3], figures[1] - figures[0],
                figures[3] - figures[2]);
  }
  fs::remove_all(scratch / "E");
  fs::remove_all(scratch / "CP");

  // Setup's copy, in this process: C:\SRC\INSTL32.EXE into C:\WINDOWS,
  // which holds an earlier copy, as setup meets it from its second run on.
  ::setenv("QEL_DRIVES", ("C=" + (scratch / "C")).c_str(), 1);
  fs::create_directories(scratch / "C/SRC");
  WriteFile(scratch / "C/SRC/INSTL32.EXE", Noise(kInstallerBytes, random));
  Best keepDate, cpOne;
  for (int round = 0; round < rounds; ++round) {
    for (int copy = 0; copy < kCopiesOfTheInstallerARound; ++copy) {
      ::sync();
      const auto start = std::chrono::steady_clock::now();
      if (!CopyFileKeepDate("C:\\SRC\\INSTL32.EXE", "C:\\WINDOWS\\INSTL32.EXE")) std::exit(1);
      keepDate.Take(Seconds(start));
      ::sync();
      cpOne.Take(Run({"cp", "--preserve=timestamps", scratch / "C/SRC/INSTL32.EXE", scratch / "C/CP.EXE"},
                     scratch / "C"));
    }
  }

  const double installation = Median(installations), cp = Median(copies);
  std::printf("installation %.3f s, with the large files %.3f s (best of each); the large files %.3f s (median)\n",
              installPlain.seconds, installLarge.seconds, installation);
  std::printf("cp -r --preserve=timestamps %.3f s and %.3f s (best of each); the large files %.3f s (median)\n",
              cpPlain.seconds, cpLarge.seconds, cp);
  std::printf("setup's copy of INSTL32.EXE (%.0f MB) %.4f s, cp %.4f s: ratio %.2f\n", kInstallerBytes / 1e6,
              keepDate.seconds, cpOne.seconds, keepDate.seconds / cpOne.seconds);
  std::printf("installation's copy of %.0f MB of large files against cp's: ratio %.2f\n",
              kLargeFiles * kLargeFileBytes / 1e6, installation / cp);
}
