// The reset tool as a user runs it: the built program in an installation
// directory, judged by the bytes it leaves in GATES\PRIV.DB.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"

using testing_support::ChildProcess;
using testing_support::DosTree;

namespace {

constexpr std::size_t kRecord = 1281;

struct ProgramRun {
  int exitCode;
  std::string output;  // standard output and error
};

// Runs privreset in the host directory dir of the tree.
ProgramRun RunPrivreset(const DosTree& tree, const std::string& dir, const std::vector<std::string>& arguments = {}) {
  std::filesystem::current_path(tree.Host(dir));
  ChildProcess program(std::string(std::getenv("QEL_BIN")) + "/privreset", arguments, {.workDir = {}, .mergeStderr = true});
  std::string output;
  for (std::string line; !(line = program.ReadLine()).empty();) output += line + "\n";
  const int exitCode = program.Wait();
  std::filesystem::current_path(tree.root());
  return {exitCode, output};
}

// Records whose every byte tells where it stands, so that a byte moved or
// changed shows; a partial record may follow.
std::string Records(std::size_t count, std::size_t tail = 0) {
  std::string bytes(count * kRecord + tail, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / kRecord) % 251);
  return bytes;
}

// The same with the two fields of records 1 to n - 1 set to -1.
std::string Reset(std::string bytes) {
  for (std::size_t at = kRecord; at + kRecord <= bytes.size(); at += kRecord) bytes.replace(at + 495, 4, 4, '\xFF');
  return bytes;
}

}  // namespace

TEST(Privreset, ResetsTheTwoFieldsOfEveryRecordButTheFirst) {
  struct Case {
    const char* what;
    std::string before;
  } cases[] = {
      {"three records", Records(3)},
      {"a partial record at the end stays", Records(3, 600)},
      {"only record 0", Records(1)},
      {"an empty file", ""},
      {"more records than a 16-bit number counts", Records(32'770)},
  };
  for (const Case& c : cases) {
    DosTree tree;
    tree.Write("QEL3/GATES/PRIV.DB", c.before);
    const ProgramRun run = RunPrivreset(tree, "QEL3", {"ignored", "/X"});
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(run.output, "") << c.what;
    const std::string after = tree.Read("QEL3/GATES/PRIV.DB");
    EXPECT_TRUE(after == Reset(c.before)) << c.what;
    EXPECT_EQ(RunPrivreset(tree, "QEL3").exitCode, 0) << c.what;
    EXPECT_TRUE(tree.Read("QEL3/GATES/PRIV.DB") == after) << c.what << ": a second run changes nothing";
  }
}

TEST(Privreset, AFailingFileEndsItWithTheRunTimeErrorAndChangesNothing) {
  struct Case {
    const char* what;
    const char* dir;          // where it is started
    const char* holderMode;   // another program holds PRIV.DB so; null: nobody
    bool readOnly;
    int code;
  } cases[] = {
      {"outside the installation directory", "", nullptr, false, 3},
      {"GATES without PRIV.DB", "OTHER", nullptr, false, 2},
      {"a read-only PRIV.DB", "QEL3", nullptr, true, 5},
      {"PRIV.DB locked by another program", "QEL3", "0x12" /* read/write, deny all */, false, 5},
  };
  for (const Case& c : cases) {
    DosTree tree;
    const std::string before = Records(3);
    tree.Write("QEL3/GATES/PRIV.DB", before);
    tree.MakeDir("OTHER/GATES");
    if (c.readOnly) {
      ASSERT_EQ(::chmod(tree.Host("QEL3/GATES/PRIV.DB").c_str(), 0444), 0);
    }
    std::unique_ptr<ChildProcess> holder;
    if (c.holderMode != nullptr) {
      holder = std::make_unique<ChildProcess>(SHARE_HOLDER,
                                              std::vector<std::string>{"C:\\QEL3\\GATES\\PRIV.DB", c.holderMode});
      ASSERT_EQ(holder->ReadLine(), "opened");
    }
    const ProgramRun run = RunPrivreset(tree, c.dir);
    holder.reset();  // which, on Windows, keeps the file from being read too
    EXPECT_EQ(run.exitCode, c.code) << c.what;
    EXPECT_EQ(run.output, "Runtime error " + std::to_string(c.code) + " at Reset(GATES\\PRIV.DB)\n") << c.what;
    EXPECT_TRUE(tree.Read("QEL3/GATES/PRIV.DB") == before) << c.what;
  }
}
