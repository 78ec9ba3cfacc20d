/*
 * Runs CreateGatewayDatabases on temporary directory trees and compares the files it leaves with
 * records built here by hand. Record lays byte runs over zeros and stamps in one fixed moment, so
 * the tests that compare whole records set a ManualClock to that same moment first. The stamp test
 * runs on the host's clock instead and reads the field back. Each test points the global
 * InstallDir at its own tree before the call and clears it at the end, because the next test
 * shares it.
 */
#include "common/gateway_databases.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/gemevar.h"
#include "common/time_helpers.h"
#include "platform/dos_time.h"
#include "platform/io_error.h"
#include "tests/support/disk_fault.h"
#include "tests/support/dos_tree.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#ifndef _WIN32
#include "tests/support/forked.h"
#endif

using testing_support::DosTree;
using testing_support::ManualClock;
using testing_support::ScriptedMessageBoxes;

namespace {

// Must stay above the record constants: they are initialized in order of definition, and Record
// reads this value.
const std::uint32_t kCreated = plat::PackDosTime({1997, 3, 1, 10, 0, 0});

// The record as byte runs, written independently of the field table of the code.
std::string Record(const std::vector<std::pair<std::size_t, std::string>>& runs) {
  // Bytes that no run covers stay zero. A run replaces as many bytes as it has, so the size stays
  // 1281.
  std::string bytes(1281, '\0');
  for (const auto& [offset, run] : runs) bytes.replace(offset, run.size(), run);
  // Low byte first, whatever the host's byte order: 0x11223344 would become 44 33 22 11.
  const std::string created{static_cast<char>(kCreated), static_cast<char>(kCreated >> 8),
                            static_cast<char>(kCreated >> 16), static_cast<char>(kCreated >> 24)};
  return bytes.replace(451, 4, created);
}

std::string Bytes(std::size_t count, char byte) { return std::string(count, byte); }

// The leading 0x0E is 14, the length of the text after it, counting its first space. That space
// also ends the hex escape.
const std::string kGroupRecord = Record({
    {4, "\x0E Default Group"},
    {370, Bytes(4, '\xFF')},    // 374 stays 0
    {378, Bytes(20, '\xFF')},
    {419, Bytes(4, '\xFF')},
});

// The run at 467 passes its length because the zero byte inside would otherwise end the string
// after two bytes. The run at 475 is 32 bytes long and so ends right where the one at 507 begins.
const std::string kMailboxRecord = Record({
    {370, Bytes(28, '\xFF')},  // 370, 374 and the five integers from 378
    {419, Bytes(4, '\xFF')},
    {467, std::string("\xFF\xFF\x00\xFF", 4)},
    {475, Bytes(20 + 12, '\xFF')},  // five 32-bit and six 16-bit integers
    {507, Bytes(6, '\x01')},
});

const std::string kZeroRecord(256, '\0');

}  // namespace

TEST(CreateGatewayDatabases, WritesWhatIsMissingByteForByte) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> before;  // files of QEL3/GATES
    std::vector<std::pair<const char*, const char*>> after;   // file, content ("-": absent)
    bool filesCreated;                                        // GATES\FILES, made for a missing database
  } cases[] = {
      {"a new installation",
       {},
       {{"GROUP.DB", "group"}, {"PRIV.DB", "mailbox"}, {"PRIV.INT", "zero"}, {"PRIV.QEL", "zero"}},
       true},
      {"GROUP.DB there: only PRIV.DB and its companions, which are written afresh",
       {{"GROUP.DB", "old group"}, {"PRIV.INT", "old int"}},
       {{"GROUP.DB", "old group"}, {"PRIV.DB", "mailbox"}, {"PRIV.INT", "zero"}, {"PRIV.QEL", "zero"}},
       true},
      {"PRIV.DB there: its companions are neither touched nor created",
       {{"PRIV.DB", "old mailboxes"}, {"PRIV.INT", "old int"}},
       {{"GROUP.DB", "group"}, {"PRIV.DB", "old mailboxes"}, {"PRIV.INT", "old int"}, {"PRIV.QEL", "-"}},
       true},
      {"both there, whatever they hold",
       {{"GROUP.DB", ""}, {"PRIV.DB", "x"}},
       {{"GROUP.DB", ""}, {"PRIV.DB", "x"}, {"PRIV.INT", "-"}, {"PRIV.QEL", "-"}},
       false},
  };
  for (const Case& c : cases) {
    DosTree tree;
    tree.MakeDir("QEL3");
    // With an empty list only QEL3 exists, so GATES itself has to come from the call under test.
    for (const auto& [name, content] : c.before) tree.Write(std::string("QEL3/GATES/") + name, content);
    InstallDir = "C:\\QEL3";
    // The same moment as kCreated; any other would make the records differ from offset 451 on.
    ManualClock clock(1997, 3, 1, 10, 0, 0);
    CreateGatewayDatabases();
    for (const auto& [name, content] : c.after) {
      const std::string file = std::string("QEL3/GATES/") + name;
      const std::string want = content;
      if (want == "-") {
        EXPECT_FALSE(tree.Exists(file)) << c.what << ": " << name;
        continue;
      }
      ASSERT_TRUE(tree.Exists(file)) << c.what << ": " << name;
      // The words group, mailbox and zero stand for the records above; any other text is the
      // literal content expected.
      const std::string expected = want == "group" ? kGroupRecord : want == "mailbox" ? kMailboxRecord
                                   : want == "zero"  ? kZeroRecord : want;
      // Compared inside EXPECT_TRUE so that a failure doesn't print the binary records.
      EXPECT_TRUE(tree.Read(file) == expected) << c.what << ": " << name;
    }
    EXPECT_EQ(tree.Exists("QEL3/GATES/FILES"), c.filesCreated) << c.what;
    InstallDir.clear();
  }
}

TEST(CreateGatewayDatabases, TheCreationFieldIsTheDosTimeStampOfTheMoment) {
  DosTree tree;
  tree.MakeDir("QEL3");
  InstallDir = "C:\\QEL3";
  CreateGatewayDatabases();  // on the host's clock
  for (const char* name : {"QEL3/GATES/GROUP.DB", "QEL3/GATES/PRIV.DB"}) {
    const std::string bytes = tree.Read(name);
    ASSERT_EQ(bytes.size(), 1281u);
    // The bytes go through uint8_t because a signed char of 0x80 or more would spread its sign
    // over the higher bits. The top byte is widened to 32 unsigned bits before its shift, which
    // could otherwise reach the sign bit of an int.
    const std::uint32_t created = static_cast<std::uint8_t>(bytes[451]) | static_cast<std::uint8_t>(bytes[452]) << 8 |
                                  static_cast<std::uint8_t>(bytes[453]) << 16 |
                                  static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[454])) << 24;
    const auto stamp = static_cast<std::uint32_t>(GetFileDate(std::string("C:\\") + name));
    // The same moment in the same form, give or take the two-second step between the two readings.
    EXPECT_LE(std::abs(plat::HostTimeFromDos(created).value() - plat::HostTimeFromDos(stamp).value()), 2) << name;
  }
  InstallDir.clear();
}

TEST(CreateGatewayDatabases, ADirectoryThatCannotBeCreatedIsReportedThenTheFileFails) {
  DosTree tree("D=%ROOT%/D:ro");
  tree.MakeDir("D/QEL3");
  InstallDir = "D:\\QEL3";
  ScriptedMessageBoxes boxes;
  EXPECT_THROW(CreateGatewayDatabases(), plat::RuntimeIoError);
  // Stops the test here if there is no box, since the next lines index the first one.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "D:\\QEL3\\GATES\\FILES could not be created.");
  EXPECT_EQ(boxes.boxes[0].caption, "I/O error #3");
  InstallDir.clear();
}

#ifndef _WIN32
// A run killed in the middle is a fork of the test, which only a POSIX host has.

TEST(CreateGatewayDatabases, ARunKilledWhileTheyAreWrittenLeavesNoneCutShortAndTheNextMakesTheRest) {
  // Each database is one host write; killed before the first, ..., the fourth.
  for (int writes = 0; writes < 4; ++writes) {
    DosTree tree;
    tree.MakeDir("QEL3");
    InstallDir = "C:\\QEL3";
    ManualClock clock(1997, 3, 1, 10, 0, 0);
    ASSERT_EQ(testing_support::RunForked([&] {
                // Set inside the forked child, so the fault ends with it and the second run in the
                // parent writes normally. With writes at 2, two writes go through and the third
                // kills.
                const testing_support::ScopedDiskFault killed(testing_support::DiskFault::kKilled, writes);
                CreateGatewayDatabases();
              }),
              128 + SIGKILL)
        << writes;
    // A database already there is kept whatever it holds, so one cut short by the kill would
    // survive this run and fail the comparison below. PRIV.DB also has to appear after PRIV.INT
    // and PRIV.QEL: once it exists, a later run no longer creates them.
    CreateGatewayDatabases();
    const std::pair<const char*, const std::string*> whole[] = {{"GROUP.DB", &kGroupRecord},
                                                                {"PRIV.DB", &kMailboxRecord},
                                                                {"PRIV.INT", &kZeroRecord},
                                                                {"PRIV.QEL", &kZeroRecord}};
    for (const auto& [name, bytes] : whole) {
      const std::string file = std::string("QEL3/GATES/") + name;
      EXPECT_TRUE(tree.Exists(file) && tree.Read(file) == *bytes) << "killed after " << writes << " writes: " << name;
    }
    for (const char* left : {"QEL3/GATES/QELCOPY.$$$", "QEL3/GATES/QELCOPY1.$$$"})
      EXPECT_FALSE(tree.Exists(left)) << writes << ": " << left;
    InstallDir.clear();
  }
}
#endif
