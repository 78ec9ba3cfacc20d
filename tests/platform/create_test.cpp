/*
 * Runs create and open-or-create through the DOS and Win32 layers on a scratch directory tree,
 * then checks the host files they leave. One test swaps the host's ftruncate for a counting
 * pass-through, so it sees whether a file was really cut as well as that it ends up empty. The
 * other goes through opening, making and refusing, and compares the result code and the content
 * after each.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "tests/support/dos_tree.h"

using testing_support::DosTree;

namespace {

int g_truncates = 0;
// Has to be a plain function with a global counter, because the host-call table holds bare
// function pointers that can carry no state.
int CountingTruncate(int fd, off_t length) {
  ++g_truncates;
  return plat::RealHost().ftruncate(fd, length);
}

}  // namespace

TEST(Create, EmptiesAFileThatHoldsSomethingAndLeavesAnEmptyOneAlone) {
  DosTree tree;
  tree.Write("OLD.TXT", "old content");
  tree.Write("EMPTY.TXT", "");
  g_truncates = 0;
  plat::ScopedHostCall count(&plat::HostCalls::ftruncate, &CountingTruncate);
  const plat::OpenMode mode(plat::Access::kWrite, plat::Sharing::kCompatibility);
  struct Case {
    const char* path;
    int truncates;
  } cases[] = {{"C:\\NEW.TXT", 0}, {"C:\\EMPTY.TXT", 0}, {"C:\\OLD.TXT", 1}};
  for (const Case& c : cases) {
    g_truncates = 0;
    plat::DosFile file;
    ASSERT_EQ(plat::Win32().Create(c.path, mode, file), 0) << c.path;
    EXPECT_EQ(file.Close(), 0);
    // Read after Close, so a truncation put off until then would count too.
    EXPECT_EQ(g_truncates, c.truncates) << c.path;
  }
  EXPECT_EQ(tree.Read("OLD.TXT"), "");
}

TEST(Create, OpenOrCreateKeepsWhatIsThereAndMakesWhatIsNot) {
  // The :ro suffix makes D: refuse a new file although its host directory exists.
  DosTree tree("D=%ROOT%/D:ro");
  tree.MakeDir("D");
  tree.Write("M.IDX", std::string("\x02\x00", 2));
  tree.Write("lower.idx", "x");
  tree.Write("LOCKED.IDX", "y");
  ::chmod(tree.Host("LOCKED.IDX").c_str(), 0444);
  const plat::OpenMode exclusive(plat::Access::kReadWrite, plat::Sharing::kDenyAll);
  struct Case {
    const char* path;
    int code;
    const char* hostName;  // the file it leaves, with the content it had; null for none
    std::string content;
  } cases[] = {
      {"C:\\M.IDX", plat::kOk, "M.IDX", std::string("\x02\x00", 2)},  // opened, its entry kept
      {"C:\\LOWER.IDX", plat::kOk, "lower.idx", "x"},                 // found in another spelling
      {"C:\\NEW.IDX", plat::kOk, "NEW.IDX", ""},                      // made empty
      {"C:\\GATES\\M.IDX", plat::kPathNotFound, nullptr, ""},
      {"C:\\LOCKED.IDX", plat::kAccessDenied, "LOCKED.IDX", "y"},
      {"D:\\M.IDX", plat::kAccessDenied, nullptr, ""},
  };
  for (const Case& c : cases) {
    plat::DosFile file;
    EXPECT_EQ(plat::Dos().OpenOrCreate(c.path, exclusive, file), c.code) << c.path;
    file.Close();
    if (c.hostName != nullptr) {
      EXPECT_EQ(tree.Read(c.hostName), c.content) << c.path;
    }
  }
  EXPECT_FALSE(tree.Exists("D/M.IDX"));
  EXPECT_FALSE(tree.Exists("GATES"));
}
