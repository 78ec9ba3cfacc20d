// The host calls of the name space, the name cache and the replacements go
// through the host-call table like every other, so faults reach them too.
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "platform/name_lookup.h"
#include "tests/support/dos_tree.h"

using plat::Access;
using plat::Dos;
using plat::HostCalls;
using plat::OpenMode;
using plat::ScopedHostCall;
using plat::Sharing;
using testing_support::DosTree;

namespace {

const OpenMode kRead(Access::kRead, Sharing::kDenyNone);
int g_watches = 0;

// Passes the call on to the host, so a watch asked for against expectation would still work and
// show only in the count.
int CountedWatch(int fd, const char* path, std::uint32_t mask) {
  ++g_watches;
  return plat::RealHost().inotify_add_watch(fd, path, mask);
}

int NoInotify(int) {
  errno = EMFILE;
  return -1;
}

// The real call fills in the structure first, so everything but the file system type stays true.
int NetworkFileSystem(const char* path, struct statfs* st) {
  const int rc = plat::RealHost().statfs(path, st);
  st->f_type = 0x6969;  // NFS
  return rc;
}

}  // namespace

TEST(HostCalls, WithoutEventsForADirectoryEveryNameIsStillFoundAtOnce) {
  struct Case {
    const char* what;
    int (*init)(int);
    int (*statfs)(const char*, struct statfs*);
  } cases[] = {
      {"no inotify to be had", NoInotify, plat::RealHost().statfs},
      {"a network file system, whose remote changes raise no events", plat::RealHost().inotify_init1,
       NetworkFileSystem},
  };
  for (const Case& c : cases) {
    DosTree tree;
    tree.MakeDir("GATES");
    plat::ResetNameCache();
    g_watches = 0;
    ScopedHostCall init(&HostCalls::inotify_init1, c.init);
    ScopedHostCall statfs(&HostCalls::statfs, c.statfs);
    ScopedHostCall watch(&HostCalls::inotify_add_watch, CountedWatch);
    plat::DosFile file;
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(Dos().Open("C:\\GATES\\M.IDX", kRead, file), plat::kFileNotFound) << c.what;
      // The file is made by another process and in lower case, so the layer cannot know of it from
      // its own calls. If the miss just before were remembered with no event to cancel it, the
      // next open would fail.
      const pid_t child = ::fork();
      if (child == 0) _exit(::creat(tree.Host("GATES/m.idx").c_str(), 0644) >= 0 ? 0 : 1);
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_EQ(Dos().Open("C:\\GATES\\M.IDX", kRead, file), plat::kOk) << c.what;
      file.Close();
      ::unlink(tree.Host("GATES/m.idx").c_str());
    }
    // Neither case may get as far as a watch: the first has no inotify descriptor to add one to,
    // the second is told by its file system type.
    EXPECT_EQ(g_watches, 0) << c.what;
  }
  plat::ResetNameCache();
}

TEST(HostCalls, TheCurrentDirectoryIsTheHostsAsTheTableGivesIt) {
  DosTree tree;
  tree.MakeDir("QEL3");
  // Static, because only a lambda that captures nothing converts to the table's function pointer.
  static std::string shown;
  shown = tree.Host("QEL3");
  ShortString dir;
  {
    ScopedHostCall getcwd(&HostCalls::getcwd, +[](char* buffer, std::size_t size) -> char* {
      if (shown.size() >= size) return nullptr;
      std::strcpy(buffer, shown.c_str());
      return buffer;
    });
    ASSERT_EQ(Dos().GetCurrentDirectory(0, dir), plat::kOk);
    EXPECT_EQ(dir, "C:\\QEL3");
  }
  {
    ScopedHostCall chdir(&HostCalls::chdir, +[](const char*) -> int {
      errno = EACCES;
      return -1;
    });
    EXPECT_EQ(Dos().ChangeDirectory("C:\\QEL3"), plat::kAccessDenied);
  }
  ASSERT_EQ(Dos().GetCurrentDirectory(0, dir), plat::kOk);
  EXPECT_EQ(dir, "C:\\");
}

TEST(HostCalls, ALinkThatCannotBeFollowedLeavesBothFilesOfAReplacement) {
  DosTree tree;
  tree.Write("REAL/QEL3.INI", "old");
  tree.Write("NEW.$$$", "new");
  std::filesystem::create_symlink(tree.Host("REAL/QEL3.INI"), tree.Host("QEL3.INI"));
  ScopedHostCall realpath(&HostCalls::realpath, +[](const char*, char*) -> char* {
    errno = ELOOP;
    return nullptr;
  });
  // The failure to resolve the link has to come before any rename, or one of the two files would
  // be lost or moved.
  EXPECT_EQ(Dos().Replace("C:\\NEW.$$$", "C:\\QEL3.INI"), plat::kPathNotFound);
  EXPECT_EQ(tree.Read("REAL/QEL3.INI"), "old");
  EXPECT_EQ(tree.Read("NEW.$$$"), "new");
}

TEST(HostCalls, AnEmptiedProgramGetsTheExecuteBitsTheUmaskLeaves) {
  DosTree tree;
  tree.Write("TOOL.EXE", "old");
  ASSERT_EQ(::chmod(tree.Host("TOOL.EXE").c_str(), 0644), 0);
  ScopedHostCall umask(&HostCalls::umask, +[](mode_t) -> mode_t { return 027; });
  plat::DosFile file;
  ASSERT_EQ(Dos().Create("C:\\TOOL.EXE", OpenMode(Access::kReadWrite, Sharing::kDenyNone), file), plat::kOk);
  file.Close();
  struct stat st {};
  ASSERT_EQ(::stat(tree.Host("TOOL.EXE").c_str(), &st), 0);
  // The umask 027 leaves 0110 of the execute bits 0111, and 0644 with 0110 added is 0754.
  EXPECT_EQ(st.st_mode & 07777, 0754u);
}
