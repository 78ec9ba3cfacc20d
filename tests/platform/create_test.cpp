#include <gtest/gtest.h>

#include "platform/file_services.h"
#include "platform/host_calls.h"
#include "tests/support/dos_tree.h"

using testing_support::DosTree;

namespace {

int g_truncates = 0;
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
    EXPECT_EQ(g_truncates, c.truncates) << c.path;
  }
  EXPECT_EQ(tree.Read("OLD.TXT"), "");
}
