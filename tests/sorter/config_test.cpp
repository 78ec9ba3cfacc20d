/*
 * Checks what start-up makes of an installation directory: which INI file it picks, how it cuts
 * keys from the lines, what it demands of the character tables and where the command shell comes
 * from. Most tests fill a GatewayTree and go through StartUp, which makes the tree current and
 * then runs InitRootDir and LoadSorterConfig on one config, in that order. Faults arrive as
 * plat::RuntimeIoError, and their DOS-style codes are compared.
 */
#include "sorter/sorter_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/io_error.h"
#include "tests/sorter/gateway_tree.h"
#include "tests/support/child_process.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scoped_env.h"

using sorter::SorterConfig;
using sorter_testing::GatewayTree;
using testing_support::ChildProcess;

namespace {

// Start-up as the program makes it, in the tree's installation directory.
SorterConfig StartUp(const GatewayTree& tree) {
  // InitRootDir gets only an empty config, so the root has to come from the process's working
  // directory, and each call moves that for the whole test program.
  std::filesystem::current_path(tree.Host(""));
  SorterConfig config;
  sorter::InitRootDir(config);
  sorter::LoadSorterConfig(config);
  return config;
}

// Turns a failed start-up into its error code, with 0 for success. Any other exception passes
// through and fails the test.
int StartUpFailure(const GatewayTree& tree) {
  try {
    StartUp(tree);
  } catch (const plat::RuntimeIoError& error) {
    return error.code();
  }
  return 0;
}

}  // namespace

// A line is matched without regard to case or blanks, but the value starts at a fixed place in the
// raw text, the tenth character, because "QELADMIN=" and "VIRUSCMD=" have nine. In "
// qeladmin=Post Master" two blanks shift everything, so the tenth character is the "n" of the key
// and the value becomes "n=Post Master".
TEST(SorterConfig, KeysAreMatchedCanonicallyAndCutFromTheRawLine) {
  struct Case {
    std::vector<std::string> ini;
    const char* admin;
    const char* virus;
  } cases[] = {
      {{"[SMTP]", "GATENAME=example.com", "QELADMIN=Postmaster"}, "Postmaster", ""},  // in a gate section too
      {{"QELADMIN=first", "[X]", "QELADMIN=second"}, "second", ""},                  // the last line wins
      {{"QELADMIN = Postmaster"}, "= Postmaster", ""},                               // cut at the tenth raw character
      {{"  qeladmin=Post Master"}, "n=Post Master", ""},
      {{"viruscmd=c:\\scan\\scan.exe /nomem"}, "", "c:\\scan\\scan.exe /nomem"},
      {{"QELADMINX=1", "VIRUSCMDS=2"}, "", ""},
      {{"QELADMIN=", "VIRUSCMD="}, "", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    GatewayTree tree;
    tree.WriteIni(c.ini);
    const SorterConfig config = StartUp(tree);
    EXPECT_EQ(config.rootDir, "C:\\QEL3");
    EXPECT_EQ(config.iniPath, "C:\\QEL3\\QEL3.INI");
    EXPECT_EQ(config.qelAdmin, c.admin) << c.ini.size();
    EXPECT_EQ(config.virusCmd, c.virus) << c.ini.size();
  }
}

TEST(SorterConfig, FallsBackToQelIniAndGoesOnWithout) {
  GatewayTree tree;
  EXPECT_EQ(StartUp(tree).iniPath, "");
  tree.Write("QEL.INI", "QELADMIN=old@site\r\n");
  SorterConfig config = StartUp(tree);
  EXPECT_EQ(config.iniPath, "C:\\QEL3\\QEL.INI");
  EXPECT_EQ(config.qelAdmin, "old@site");
  tree.WriteIni({"QELADMIN=new@site"});
  config = StartUp(tree);
  EXPECT_EQ(config.iniPath, "C:\\QEL3\\QEL3.INI");
  EXPECT_EQ(config.qelAdmin, "new@site");
}

TEST(SorterConfig, AnIniFileThatAnotherProgramHoldsIsWaitedForAndNeverTakenForMissing) {
  GatewayTree tree;
  // The decoy: if a refused open counted as a missing file, start-up would fall back to this one
  // and report old@site.
  tree.Write("QEL.INI", "QELADMIN=old@site\r\n");
  tree.WriteIni({"QELADMIN=new@site"});
  {
    // Read, denying everything, for a moment.
    ChildProcess holder(SHARE_HOLDER, {"C:\\QEL3\\QEL3.INI", "0x10", "300"});
    ASSERT_EQ(holder.ReadLine(), "opened");
    const SorterConfig config = StartUp(tree);
    EXPECT_EQ(config.iniPath, "C:\\QEL3\\QEL3.INI");
    EXPECT_EQ(config.qelAdmin, "new@site");
    EXPECT_EQ(holder.ReadLine(), "closed");
  }
  // Held past the wait: the run ends before it has done anything.
  ChildProcess holder(SHARE_HOLDER, {"C:\\QEL3\\QEL3.INI", "0x10"});
  ASSERT_EQ(holder.ReadLine(), "opened");
  // The manual clock lets the ten seconds of waiting pass without the test taking that long.
  const testing_support::ManualClock clock(2024, 5, 1, 12, 0, 0);
  try {
    StartUp(tree);
    ADD_FAILURE() << "the start-up went on";
  } catch (const plat::RuntimeIoError& error) {
    EXPECT_EQ(error.code(), 5);
    EXPECT_EQ(error.place(), "Reset(C:\\QEL3\\QEL3.INI)");
  }
  EXPECT_GE(clock.elapsedMs(), 10'000u);
}

TEST(SorterConfig, AtTheRootOfADriveNamesHoldADoubledBackslash) {
  GatewayTree tree("");
  tree.WriteIni({"QELADMIN=root@site"});
  const SorterConfig config = StartUp(tree);
  EXPECT_EQ(config.rootDir, "C:\\");
  EXPECT_EQ(config.iniPath, "C:\\\\QEL3.INI");
  EXPECT_EQ(config.qelAdmin, "root@site");
}

TEST(SorterConfig, CharacterTablesAreTheirFirst256BytesAndNothingLess) {
  std::string table(256, '\0');
  // A reversed table, 0 to 255 and 255 to 0, cannot be confused with an identity or a zeroed one.
  for (int c = 0; c < 256; ++c) table[c] = static_cast<char>(255 - c);
  struct Case {
    const char* file;
    std::string bytes;
    int failure;
  } cases[] = {
      {"UNIX.OCV", table, 0},
      {"UNIX.OCV", table + std::string(44, 'x'), 0},  // the rest is ignored
      {"UNIX.OCV", table.substr(0, 255), 100},        // a short table is the read fault
      {"UNIX.ICV", table.substr(0, 255), 100},
  };
  for (const Case& c : cases) {
    GatewayTree tree;
    tree.Write(c.file, c.bytes);
    tree.WriteIni({"QELADMIN=x"});
    EXPECT_EQ(StartUpFailure(tree), c.failure) << c.file << " " << c.bytes.size();
    if (c.failure == 0) {
      const SorterConfig config = StartUp(tree);
      EXPECT_EQ(config.outputTable[0], 255);
      EXPECT_EQ(config.outputTable[255], 0);
    }
  }
  // Unlike the INI file, a character table is required: without it start-up ends with 2, file not
  // found.
  GatewayTree missing;
  std::filesystem::remove(missing.Host("UNIX.ICV"));
  EXPECT_EQ(StartUpFailure(missing), 2);
}

TEST(SorterConfig, OutputTableKeepsTheLength) {
  SorterConfig config;
  for (int c = 0; c < 256; ++c) config.outputTable[c] = static_cast<std::uint8_t>(c);
  EXPECT_EQ(sorter::ApplyOutputTable(config, "Sorting \x84\x81"), "Sorting \x84\x81");  // identity
  EXPECT_EQ(sorter::ApplyOutputTable(config, ""), "");
  for (int c = 128; c < 256; ++c) config.outputTable[c] = '?';  // many codes to one
  config.outputTable['a'] = 'A';
  EXPECT_EQ(sorter::ApplyOutputTable(config, "a\x84\x81z"), "A??z");
}

TEST(InitRootDir, TakesTheCommandShellFromTheEnvironmentInCanonicalForm) {
  GatewayTree tree;
  // Hides the machine's own COMSPEC, so that the last check finds none once the inner variable is
  // gone.
  const testing_support::ScopedEnv noComspec("COMSPEC", nullptr);
  {
    const testing_support::ScopedEnv comspec("comspec", " c:\\dos\\command.com");
    EXPECT_EQ(StartUp(tree).commandShell, "C:\\DOS\\COMMAND.COM");
  }
  EXPECT_EQ(StartUp(tree).commandShell, "");
}
