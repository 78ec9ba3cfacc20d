// Program lookup: the DOS name space with the extensions DOS tries, in
// order, then the host PATH for a bare name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_services.h"
#include "platform/process.h"
#include "tests/platform/process_fixture.h"
#include "tests/support/dos_tree.h"

namespace {
namespace fs = std::filesystem;

TEST(ProgramLookup, FindsProgramsInDosOrderThenOnThePath) {
  const struct {
    const char* what;
    std::vector<const char*> files;  // host files of the tree; those in hostbin/ are executable
    const char* word;
    const char* workDir;
    const char* found;  // host file below the tree; null: not found
  } kCases[] = {
      {"as given first", {"PROG", "PROG.EXE"}, "PROG", "", "PROG"},
      {".EXE before .COM and .BAT", {"PROG.BAT", "PROG.COM", "PROG.EXE"}, "PROG", "", "PROG.EXE"},
      {".COM before .BAT", {"PROG.BAT", "PROG.COM"}, "PROG", "", "PROG.COM"},
      {".BAT last", {"PROG.BAT"}, "PROG", "", "PROG.BAT"},
      {"a given extension is kept", {"TOOL.BAT", "TOOL.EXE"}, "TOOL.BAT", "", "TOOL.BAT"},
      {"a given extension is not extended", {"TOOL.V2.EXE"}, "TOOL.V2", "", nullptr},
      {"any case", {"sub/prog.exe"}, R"(SUB\PROG)", "", "sub/prog.exe"},
      {"from the working directory", {"PROG.EXE", "SUB/PROG.EXE"}, "PROG", R"(C:\SUB)", "SUB/PROG.EXE"},
      {"a rooted word on its drive", {"PROG.EXE", "SUB/PROG.EXE"}, R"(\PROG)", R"(C:\SUB)", "PROG.EXE"},
      {"a directory is no program", {"PROG/X", "PROG.COM"}, "PROG", "", "PROG.COM"},
      {"the tree before PATH", {"qeltool.exe", "hostbin/qeltool"}, "qeltool", "", "qeltool.exe"},
      {"a bare name on PATH", {"hostbin/qeltool"}, "qeltool", "", "hostbin/qeltool"},
      {"PATH only for bare names", {"hostbin/qeltool"}, R"(BIN\qeltool)", "", nullptr},
      {"PATH spelled exactly", {"hostbin/qeltool"}, "QELTOOL", "", nullptr},
      {"PATH holds executables only", {"datadir/qeltool"}, "qeltool", "", nullptr},
      {"nothing there", {}, "NOSUCH", "", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row, so that a file left by one row cannot satisfy the next.
    testing_support::DosTree tree;
    for (const char* file : c.files) {
      // Files outside hostbin/ get no execute permission, yet those in the DOS tree are still
      // found. Only the search on PATH asks for it, which is why datadir/qeltool is passed over.
      tree.Write(file, "x");
      if (std::string_view(file).starts_with("hostbin/"))
        fs::permissions(tree.Host(file), fs::perms::owner_exec, fs::perm_options::add);
    }
    // Replaces the host's PATH, so programs installed on the machine cannot change a result. Both
    // directories are listed in every row, whether or not the row creates them.
    const process_testing::ScopedEnv path("PATH", (tree.Host("hostbin") + ":" + tree.Host("datadir")).c_str());
    std::string hostPath;
    const int result = plat::ResolveProgram(plat::Dos(), c.word, c.workDir, hostPath);
    if (c.found == nullptr) {
      // Only the code is checked here; hostPath has a defined expectation only when a program is
      // found.
      EXPECT_EQ(result, 2);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(hostPath, tree.Host(c.found));
    }
  }
}

}  // namespace
