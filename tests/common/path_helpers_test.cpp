/*
 * Checks the string helpers for DOS paths against tables of literal inputs. SplitPath,
 * TrimTrailingChar, RemoveChar and OemToAnsiString change their arguments in place, so the checks
 * build a string, call the helper and read the same string back, while NeedsQuotes only answers.
 * One test switches the program-wide variant and sets it back.
 */
#include "common/path_helpers.h"

#include <gtest/gtest.h>

#include "common/proc_variant.h"

TEST(SplitPath, Table) {
  struct Case {
    const char* path;
    int n;
    const char* head;
    const char* tail;  // null: not looked at
  } cases[] = {
      {"C:\\QEL3\\GATES\\", 1, "C:\\QEL3", "GATES"},
      {"C:\\QEL3\\GATES\\", 2, "C:", "QEL3\\GATES"},
      {"C:\\QEL3\\GATES\\", 0, "C:\\QEL3\\GATES", nullptr},
      {"D:", 1, "D:", ":"},
      {"D:\\", 1, "D:", ":"},
      {"C:\\QEL3\\X.INI", 1, "C:\\QEL3", "X.INI"},
      {"C:\\A\\B", 5, "C:\\A\\B", ":\\A\\B"},  // no fifth backslash: the path stays whole
      {"C:\\d isk\\", 1, "C:", "d isk"},
  };
  for (const Case& c : cases) {
    ShortString path(c.path), tail("unset");
    SplitPath(path, c.n, tail);
    EXPECT_EQ(path, c.head) << c.path << " n=" << c.n;
    if (c.tail != nullptr) {
      EXPECT_EQ(tail, c.tail) << c.path << " n=" << c.n;
    }
  }
}

TEST(SplitPath, TheSetupStarterBringsThePathToCanonicalForm) {
  SetProcVariant(ProcVariant::kSetup);
  ShortString path("d:\\my disk\\"), tail;
  SplitPath(path, 0, tail);
  // The variant is global: left at kSetup, it would change what later tests in this process see.
  SetProcVariant(ProcVariant::kStandard);
  EXPECT_EQ(path, "D:\\MYDISK");
}

TEST(StringHelpers, TrimRemoveAndQuotes) {
  ShortString text("C:\\QEL3\\\\\\");
  TrimTrailingChar(text, '\\');
  EXPECT_EQ(text, "C:\\QEL3");
  ShortString empty;
  TrimTrailingChar(empty, '\\');
  EXPECT_EQ(empty, "");
  ShortString quoted("\"C:\\QEL3\\\"");
  RemoveChar(quoted, '"');
  EXPECT_EQ(quoted, "C:\\QEL3\\");

  struct Case {
    const char* path;
    bool needs;
  } cases[] = {
      {"C:\\Program Files\\QEL3", true}, {"C:\\LONGDIRNAME\\X.EXE", true}, {"C:\\QEL3\\QEL32.EXE", false},
      {"C:", false},                     {"", false},                      {"\"C:\\Program Files\"", true},
      {"C:\\QEL3\\README.FIRST", false},  // long, but with a dot
      {"\\LONGDIRNAME", true},            {"My Docs", false},  // the first component is never examined
  };
  for (const Case& c : cases) EXPECT_EQ(NeedsQuotes(c.path), c.needs) << c.path;
}

TEST(StringHelpers, OemToAnsiConvertsLongStrings) {
  // 1000 does not fit a single length byte, so a conversion that stopped at 255 characters would
  // fail here.
  std::string text(1000, '\x82');  // é in 850
  OemToAnsiString(text);
  EXPECT_EQ(text, std::string(1000, '\xE9'));
}
