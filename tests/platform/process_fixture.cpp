/*
 * Runs programs inside a DOS tree and reads back how they were started. The constructor sets up
 * the log path and the interpreter, programs started later append to that log, and Records parses
 * it afresh on every call. RecordedArguments and AwaitRecords are both built on Records, the
 * latter polling it for programs nobody waits for. ChildStates stands apart and learns from /proc
 * which children are left.
 */
#include "tests/platform/process_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/codepage.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"
#include "platform/process.h"

namespace process_testing {
namespace fs = std::filesystem;

namespace {

ShortString InterpreterOfBin() {
  const char* bin = std::getenv("QEL_BIN");
  if (bin == nullptr) {
    ADD_FAILURE() << "QEL_BIN is not set: run the tests through ctest";
    return {};
  }
  ShortString path;
  EXPECT_TRUE(plat::HostToDosPath(plat::CodePage::kOem850, std::string(bin) + "/qelcmd", path));
  return path;
}

}  // namespace

// Members are initialised in declaration order, and this list relies on it: tree exists before
// log_ asks it for a path, and interpreter_ has its value before comspec_ converts it.
ProcessTest::ProcessTest()
    : log_("QEL_RECORDER_LOG", tree.Host("recorder.log").c_str()),
      exitStatus_("QEL_RECORDER_EXIT", nullptr),
      interpreter_(InterpreterOfBin()),
      comspec_("COMSPEC", plat::ToUtf8(plat::CodePage::kOem850, interpreter_).c_str()) {}

void ProcessTest::InstallRecorder(std::string_view relative) const {
  const fs::path link = tree.Host(relative);
  fs::create_directories(link.parent_path());
  fs::create_symlink(QEL_RECORDER, link);
}

std::vector<Record> ProcessTest::Records() const {
  std::vector<Record> records;
  std::ifstream in(tree.Host("recorder.log"), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\0');) fields.push_back(field);
    // A trailing empty argument leaves no field behind its separator.
    if (!line.empty() && line.back() == '\0') fields.emplace_back();
    // Working directory and COMSPEC must both be there; an empty line yields no record. Two fields
    // alone make a record with no arguments.
    if (fields.size() < 2) continue;
    records.push_back(Record{fields[0], fields[1], {fields.begin() + 2, fields.end()}});
  }
  return records;
}

std::vector<std::vector<std::string>> ProcessTest::RecordedArguments() const {
  std::vector<std::vector<std::string>> arguments;
  for (const Record& record : Records()) arguments.push_back(record.arguments);
  return arguments;
}

std::vector<Record> ProcessTest::AwaitRecords(std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // After 30 seconds the caller gets whatever has arrived, so it has to check the size before
  // indexing.
  while (Records().size() < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return Records();
}

int ProcessTest::RunBatch(std::string_view commandLine) const {
  int exitCode = -1;
  EXPECT_EQ(plat::RunAndWait(plat::Dos(), interpreter_, "/C CALL " + std::string(commandLine), exitCode), 0)
      << commandLine;
  return exitCode;
}

std::vector<char> ChildStates() {
  // The link's target is this process's id as text, so it compares directly with the parent field
  // below.
  const std::string self = fs::read_symlink("/proc/self").string();
  std::vector<char> states;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    // A process can end between the listing and this read; it is then skipped.
    if (!std::getline(in, stat)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    std::string parent;
    rest >> state >> parent;
    if (parent == self) states.push_back(state);
  }
  return states;
}

}  // namespace process_testing
