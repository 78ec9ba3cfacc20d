// The command interpreter qelcmd, run for real from $QEL_BIN as COMSPEC:
// batch files, substitution, DEL, CALL, and what it reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_services.h"
#include "platform/process.h"
#include "tests/platform/process_fixture.h"

namespace process_testing {
namespace {
namespace fs = std::filesystem;

using Words = std::vector<std::string>;

// The arguments hold characters that a Unix shell or a batch interpreter would act on, and each
// pair must come out of quoting, %1 and %2 replacement and the start of PROG exactly as it went
// in. The pair of an empty string and %2 checks two rules at once: an empty argument still counts
// as the first, and text put in for a parameter is not expanded again.
TEST_F(ProcessTest, BatchArgumentsReachTheProgramUnchanged) {
  InstallRecorder("PROG.EXE");
  tree.Write("RUN.BAT", "PROG %1 %2\r\n");
  const Words kPairs[] = {
      {"a b", "c&d"},
      {"x|y", "p;q"},
      {"$(touch pwned)", "`touch pwned`"},
      {R"("quoted")", "it's"},
      {"", "%2"},
      {"100%", R"(back\slash\)"},
      {"a > out", "< in"},
  };
  for (const Words& pair : kPairs) {
    EXPECT_EQ(RunBatch("RUN.BAT " + plat::BuildCommandLine(pair)), 0);
    // The records add up over the runs, so the newest one is at the back; the check before it
    // matters because back() of an empty vector is undefined.
    const std::vector<Words> runs = RecordedArguments();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back(), pair);
  }
  // One run for each pair: a line that started PROG twice, or not at all, would change the count.
  EXPECT_EQ(RecordedArguments().size(), std::size(kPairs));
  // These files would appear if the text of an argument were run as a command substitution or
  // taken as a redirection.
  EXPECT_FALSE(tree.Exists("pwned"));
  EXPECT_FALSE(tree.Exists("out"));
}

TEST_F(ProcessTest, SubstitutionWorksWithinTheWordsOfALine) {
  InstallRecorder("PROG.EXE");
  // With A, "b c" and a third argument, pre%1post gives preApost, %%1 gives a literal %1 and 100%%
  // gives 100%. The unset %9 stands alone without quotes and leaves no word at all, while x%8y
  // shrinks to xy and the quoted "" stays as an empty word.
  tree.Write("FORMS.BAT", R"(PROG pre%1post %%1 100%% %0 %9 "%2" x%8y "" %3)" "\r\n");
  // The ANSI command line holds a euro sign, which the interpreter's OEM
  // code page lacks, and an e acute, which it has.
  int exitCode = -1;
  ASSERT_EQ(plat::RunAndWait(plat::Win32(), Interpreter(), "/C CALL FORMS.BAT A \"b c\" \x80\xE9", exitCode), 0);
  EXPECT_EQ(RecordedArguments(),
            (std::vector<Words>{{"preApost", "%1", "100%", "FORMS.BAT", "b c", "xy", "", "?\u00e9"}}));
}

// %~h1 turns a DOS path into the host's path, in the spelling the disk has, so viruscan\a still
// gives VIRUSCAN/A. The last part need not exist: NEW gets a path because its directory is there.
// The plain %2 stays a DOS path.
TEST_F(ProcessTest, HostPathOfAnArgument) {
  InstallRecorder("PROG.EXE");
  tree.Write("VIRUS.BAT", "@ECHO OFF\r\nPROG %~h1 %2\r\n");
  tree.Write("VIRUSCAN/A", "attachment");
  const struct {
    const char* argument;
    std::string hostPath;
  } kCases[] = {
      {R"(VIRUSCAN\A)", tree.Host("VIRUSCAN/A")},
      {R"(viruscan\a)", tree.Host("VIRUSCAN/A")},
      {R"(C:\VIRUSCAN\NEW)", tree.Host("VIRUSCAN/NEW")},
      {R"(NODIR\A)", R"(NODIR\A)"},  // names no place: the argument as it is
  };
  for (const auto& c : kCases) {
    int exitCode = -1;
    // The DOS sorter's call of its scanner.
    ASSERT_EQ(plat::RunAndWait(plat::Dos(), plat::CommandInterpreter(),
                               std::string("/C CALL VIRUS.BAT ") + c.argument + R"( GATES\FILES\M.FLG)", exitCode),
              0);
    const std::vector<Words> runs = RecordedArguments();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back(), (Words{c.hostPath, R"(GATES\FILES\M.FLG)"}));
  }
}

TEST_F(ProcessTest, DelDeletesByPatternAndSparesReadOnlyFiles) {
  for (const char* file : {"A.TMP", "b.tmp", "RO.TMP", "KEEP.TXT", "SUB/C.TMP", "SUB/D.TXT", "GONE.FLG"})
    tree.Write(file, "x");
  // Only the write bits go, for owner, group and others alike; this is how a host file becomes
  // read-only for DEL.
  fs::permissions(tree.Host("RO.TMP"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  tree.Write("CLEAN.BAT", "DEL *.TMP\r\nDEL SUB\\*.TMP\r\nDEL %1\r\n");
  // The first DEL also matches RO.TMP and cannot remove it, yet the later lines run, and the
  // status is that of the last DEL, which succeeds.
  EXPECT_EQ(RunBatch("CLEAN.BAT GONE.FLG"), 0);
  for (const char* gone : {"A.TMP", "b.tmp", "SUB/C.TMP", "GONE.FLG"}) EXPECT_FALSE(tree.Exists(gone)) << gone;
  for (const char* kept : {"RO.TMP", "KEEP.TXT", "SUB/D.TXT", "CLEAN.BAT"}) EXPECT_TRUE(tree.Exists(kept)) << kept;
  // A failed DEL is the last command's status.
  tree.Write("KEEPRO.BAT", "DEL RO.TMP\r\n");
  EXPECT_EQ(RunBatch("KEEPRO.BAT"), 5);
}

TEST_F(ProcessTest, CallNestsAndABatchFileWithoutCallTakesOver) {
  InstallRecorder("PROG.EXE");
  // CALL comes back to the next line with OUTER.BAT's own %1 still in place. LAST without CALL
  // hands over for good, so the line after it must leave no record.
  tree.Write("OUTER.BAT", "CALL INNER.BAT %1 second\r\nPROG outer %1\r\nLAST\r\nPROG never\r\n");
  tree.Write("INNER.BAT", "PROG inner %0 %1 %2\r\n");
  tree.Write("LAST.BAT", "PROG last\r\n");
  EXPECT_EQ(RunBatch("OUTER.BAT first"), 0);
  EXPECT_EQ(RecordedArguments(),
            (std::vector<Words>{{"inner", "INNER.BAT", "first", "second"}, {"outer", "first"}, {"last"}}));
}

TEST_F(ProcessTest, PassesOverWhatIsNoCommandAndGoesOnAfterAnUnknownOne) {
  InstallRecorder("PROG.EXE");
  // Labels, remarks and blank lines start nothing, a line may end in a bare line feed, and the
  // 0x1A byte ends the file before the final PROG.
  tree.Write("T.BAT", "@ECHO OFF \r\nREM PROG rem\r\n:LABEL\r\n\r\n   \r\n@PROG at\nECHO Scanning %1 & more\r\n"
                      "NOSUCH arg\r\nPROG last\r\n\x1A\r\nPROG never\r\n");
  const ScopedEnv status("QEL_RECORDER_EXIT", "3");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int exitCode = RunBatch("T.BAT file.txt");
  // Both captures are collected before the first check, so that failure messages are not swallowed
  // by them.
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // The status comes from the last PROG; the unknown command before it neither ends the batch file
  // nor decides the result.
  EXPECT_EQ(exitCode, 3);
  EXPECT_EQ(out, "Scanning file.txt & more\n");
  EXPECT_NE(err.find("Bad command or file name"), std::string::npos) << err;
  EXPECT_EQ(RecordedArguments(), (std::vector<Words>{{"at"}, {"last"}}));
}

TEST_F(ProcessTest, ReportsWhatItCannotRun) {
  // Each CALL opens another level of the same file, so only the interpreter's own nesting limit
  // ends this. The table expects status 0 there, with the message alone telling of it.
  tree.Write("SELF.BAT", "CALL SELF.BAT\r\n");
  const struct {
    const char* command;
    int exitCode;
    const char* message;
  } kCases[] = {
      {"/C CALL NOPE.BAT", 1, "NOPE.BAT"},
      {"/C NOSUCH", 1, "Bad command or file name"},
      {"NOSWITCH", 1, "Usage"},
      {"/C CALL SELF.BAT", 0, "nested too deeply"},
  };
  for (const auto& c : kCases) {
    // Set afresh for each case, so a status left from the one before cannot pass for a new one.
    int exitCode = -1;
    testing::internal::CaptureStderr();
    ASSERT_EQ(plat::RunAndWait(plat::Dos(), Interpreter(), c.command, exitCode), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, c.exitCode) << c.command;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.command << ": " << err;
  }
}

TEST_F(ProcessTest, SuppliesComspecToChildrenWhenTheHostHasNone) {
  InstallRecorder("PROG.EXE");
  tree.Write("T.BAT", "PROG\r\n");
  // A null value removes COMSPEC for this scope, so what the child records must have been supplied
  // on the way to it.
  const ScopedEnv none("COMSPEC", nullptr);
  EXPECT_EQ(RunBatch("T.BAT"), 0);
  const std::vector<Record> records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].comspec, plat::ToUtf8(plat::CodePage::kOem850, Interpreter()));
}

}  // namespace
}  // namespace process_testing
