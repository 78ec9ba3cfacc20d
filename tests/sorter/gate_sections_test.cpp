/*
 * Checks how the INI file's sections are turned into gate directories, both for a single address
 * key and as a table of all DIR= lines. Each test writes an INI file to a fresh tree or leaves its
 * path empty, and hands the functions a config filled in by hand, so neither start-up nor the
 * current directory plays a part.
 */
#include "sorter/gate_sections.h"

#include <gtest/gtest.h>

#include "platform/io_error.h"
#include "tests/sorter/gateway_tree.h"

using sorter::FindGateDirectory;
using sorter_testing::GatewayTree;

namespace {

// Sets just the root directory and the INI path; the other fields keep their defaults. The tree
// must outlive the config's use, since the lookups read the file through that path.
sorter::SorterConfig ConfigWithIni(const GatewayTree& tree, const std::vector<std::string>& ini) {
  tree.WriteIni(ini);
  sorter::SorterConfig config;
  config.rootDir = "C:\\QEL3";
  config.iniPath = "C:\\QEL3\\QEL3.INI";
  return config;
}

}  // namespace

// The directory known when GATENAME= matches wins: with DIR=A1, DIR=A2, GATENAME=X, DIR=A3 the
// answer is A2. If none is known, the search goes on to the next DIR= but stops at an empty line.
// In the case with [A], [B] and [C], the header [B] drops A, nothing empty follows, and so C is
// found. An empty result means no gate.
TEST(FindGateDirectory, TheFirstSectionWithTheKeyDecides) {
  struct Case {
    const char* what;
    std::vector<std::string> ini;
    const char* key;
    const char* dir;
  } cases[] = {
      {"blanks, case and a comment in the INI line",
       {"[SMTP]", "DIR = gates\\smtp", "Gate Name=x", "GATENAME = Example.com {Internet}"}, "EXAMPLE.COM",
       "GATES\\SMTP"},
      {"the first of two sections", {"[A]", "DIR=A", "GATENAME=X", "[B]", "DIR=B", "GATENAME=X"}, "X", "A"},
      {"the last DIR= before GATENAME=", {"[A]", "DIR=A1", "DIR=A2", "GATENAME=X", "DIR=A3"}, "X", "A2"},
      {"no section has the key", {"[A]", "DIR=A", "GATENAME=X"}, "Y", ""},
      {"an empty GATENAME= is NONE", {"[A]", "DIR=A", "GATENAME="}, "NONE", "A"},
      {"a GATENAME= of only a comment is NONE", {"[A]", "DIR=A", "GATENAME= {local users}"}, "NONE", "A"},
      {"GATENAME= before DIR=, up to the empty line", {"[A]", "GATENAME=X", "OTHER=1", "DIR=A", "", "DIR=B"}, "X",
       "A"},
      {"after GATENAME= no DIR= before the empty line", {"[A]", "GATENAME=X", "", "[B]", "DIR=B"}, "X", ""},
      {"a line of blanks is empty too", {"[A]", "GATENAME=X", "   ", "DIR=B"}, "X", ""},
      {"a section header clears the directory; the search after GATENAME= reaches the next section",
       {"[A]", "DIR=A", "[B]", "GATENAME=X", "[C]", "DIR=C"}, "X", "C"},
      {"a line between DIR= and GATENAME= does not clear the directory",
       {"[A]", "DIR=A", "OTHER=1", "GATENAME=X"}, "X", "A"},
      {"an empty key (address ending in @) takes the first DIR= of the file",
       {"[G]", "QELADMIN=x", "DIR=FIRST", "GATENAME=Y", "", "DIR=LATER"}, "", "FIRST"},
      {"an empty key and an empty line before any DIR=", {"[G]", "", "DIR=LATER"}, "", ""},
  };
  for (const Case& c : cases) {
    GatewayTree tree;
    EXPECT_EQ(FindGateDirectory(ConfigWithIni(tree, c.ini), c.key), c.dir) << c.what;
  }
}

TEST(FindGateDirectory, WithoutAnIniFileTheRunEnds) {
  sorter::SorterConfig config;
  try {
    FindGateDirectory(config, "X");
    // Reached only when the call returns without throwing.
    FAIL() << "no failure";
  } catch (const plat::RuntimeIoError& error) {
    EXPECT_EQ(error.code(), 2);
  }
}

TEST(LoadGateDirTable, TakesEveryDirLineOfEverySection) {
  GatewayTree tree;
  std::vector<std::string> ini = {"[General]", "dir = c:\\other", "[SMTP]", "DIR=GATES\\SMTP", "GATENAME=x"};
  for (int i = 0; i < 40; ++i) ini.push_back("DIR=GATES\\G" + std::to_string(i));
  sorter::SorterState state;
  state.config = ConfigWithIni(tree, ini);
  sorter::LoadGateDirTable(state);
  // Two DIR= lines at the top and 40 from the loop make 42, so G39 sits at index 2 + 39 = 41. This
  // has to be an ASSERT because the lines below index the vector.
  ASSERT_EQ(state.gateDirTable.size(), 42u);  // more than 30 lines: every one counts
  EXPECT_EQ(state.gateDirTable[0].name, "C:\\OTHER");
  EXPECT_EQ(state.gateDirTable[1].name, "GATES\\SMTP");
  EXPECT_EQ(state.gateDirTable[41].name, "GATES\\G39");
  // Without an INI path this load throws nothing, unlike FindGateDirectory, and it replaces the
  // old entries instead of adding to them.
  state.config.iniPath.clear();
  sorter::LoadGateDirTable(state);
  EXPECT_TRUE(state.gateDirTable.empty());
}
