/*
 * Starts built sorters as child processes on one store, kills them after a random delay, and then
 * lets each build run undisturbed. Start forks a sorter with its own output file, and RunKillTrial
 * reaps each one with waitpid before the next round, so no sorter outlives its round. A killed
 * sorter is only counted, while one that ended by itself goes to Judge, which adds any complaint
 * to the result's troubles. The caller's generator makes the choices, so a seed repeats the
 * rounds, builds and delays, but not the exact point a kill hits.
 */
#include "tests/sorter/kill_trial.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sorter_testing {
namespace {

// A sorter running "*" in the installation directory, its output in a file
// beside the tree's installation directory, where no audit looks.
struct Sorter {
  pid_t pid = -1;
  Build build = Build::kDos;
  std::string output;
};

// The strings are built before the fork, so the child makes only system calls until it becomes the
// sorter. Its exits with 126 (setup failed) and 127 (program not started) reach Judge as failures.
Sorter Start(const GatewayTree& tree, Build build, int number) {
  Sorter sorter{-1, build, tree.dos().Host("sorter" + std::to_string(number) + ".out")};
  const std::string program = ProgramPath(build);
  const std::string dir = tree.Host("");
  sorter.pid = ::fork();
  if (sorter.pid < 0) throw std::runtime_error("fork failed");
  if (sorter.pid == 0) {
    const int out = ::open(sorter.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), "*", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return sorter;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A sorter that ran to its end must have ended in order and said nothing.
void Judge(const Sorter& sorter, int status, KillTrialResult& result) {
  const std::string output = Contents(sorter.output);
  std::filesystem::remove(sorter.output);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && output.empty()) return;
  // The number is the raw wait status, not the exit code: on Linux an exit with 127 shows as
  // 32512.
  result.troubles += std::string(ProgramName(sorter.build)) + " ended with " + std::to_string(status) + ":\n" + output;
}

int Pick(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

}  // namespace

KillTrialResult RunKillTrial(const GatewayTree& tree, const AuditedStore& store, std::mt19937& random,
                             const KillTrialOptions& options) {
  KillTrialResult result;
  int started = 0;
  for (int round = Pick(random, 1, options.maxRounds); round > 0; --round) {
    std::vector<Sorter> sorters;
    for (int s = Pick(random, 1, options.maxSorters); s > 0; --s)
      sorters.push_back(Start(tree, Pick(random, 0, 1) == 0 ? Build::kDos : Build::kWindows, started++));
    std::this_thread::sleep_for(std::chrono::microseconds(Pick(random, 0, options.maxDelayMs * 1000)));
    for (const Sorter& sorter : sorters) {
      ::kill(sorter.pid, SIGKILL);
      int status = 0;
      ::waitpid(sorter.pid, &status, 0);
      // Until waitpid a finished child keeps its pid, so a late kill hits no other process; the
      // status tells which came first.
      if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        ++result.killed;
        std::filesystem::remove(sorter.output);
      } else {
        ++result.finished;
        Judge(sorter, status, result);
      }
    }
  }
  // Then each build to the end, one after the other.
  for (Build build : kBothBuilds) {
    const Sorter sorter = Start(tree, build, started++);
    int status = 0;
    ::waitpid(sorter.pid, &status, 0);
    Judge(sorter, status, result);
  }
  result.figures = store.Audit();
  return result;
}

}  // namespace sorter_testing
