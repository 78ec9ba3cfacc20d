/*
 * Checks how one file takes the place of another under a DOS name, so that readers find either the
 * old content or the new. A replacement is created under a temporary name from a numbered series,
 * written, put in place with Replace while still open, and then closed; a finished file can also
 * be moved by name alone. Other processes hold files open to test the sharing rules, and replaced
 * host calls bring about failures of the disk. Each case builds its own tree, so nothing carries
 * over from one to the next.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/host_calls_posix.h"
#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"

using plat::Access;
using plat::Dos;
using plat::OpenMode;
using plat::Sharing;
using testing_support::ChildProcess;
using testing_support::DosTree;

namespace {

mode_t ModeOf(const std::string& hostPath) {
  // Zeroed first, so that a failed stat reports itself and the function then returns 0 instead of
  // an undefined mode.
  struct stat st {};
  EXPECT_EQ(::stat(hostPath.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
  // sticky.
  return st.st_mode & 07777;
}

}  // namespace

TEST(Replace, PutsTheNewContentInPlaceWithTheOldFilesIdentity) {
  DosTree tree;
  tree.Write("QEL3.INI", "old\r\n");
  tree.Write("NEW.$$$", "new\r\n");
  // The mode and the hidden attribute belong to the old file alone. Finding them on the new
  // content below shows that Replace carried them over.
  ASSERT_EQ(::chmod(tree.Host("QEL3.INI").c_str(), 0640), 0);
  ASSERT_EQ(Dos().SetAttributes("C:\\QEL3.INI", plat::kAttrHidden), 0);

  // The target is named in lower case on purpose: the file found must be QEL3.INI, and no second
  // file qel3.ini may appear beside it.
  ASSERT_EQ(Dos().Replace("C:\\NEW.$$$", "C:\\qel3.ini"), plat::kOk);
  EXPECT_EQ(tree.Read("QEL3.INI"), "new\r\n");  // the existing spelling stays
  EXPECT_FALSE(tree.Exists("NEW.$$$"));
  EXPECT_FALSE(tree.Exists("qel3.ini"));
  EXPECT_EQ(ModeOf(tree.Host("QEL3.INI")), 0640u);
  std::uint8_t attributes = 0;
  ASSERT_EQ(Dos().GetAttributes("C:\\QEL3.INI", attributes), 0);
  EXPECT_EQ(attributes, plat::kAttrHidden);
}

TEST(Replace, KeepsTheOwnerOfTheFileItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  DosTree tree;
  tree.Write("QEL3.INI", "old\r\n");
  tree.Write("NEW.$$$", "new\r\n");
  // The host takes bare numbers here; no user or group with these ids has to exist.
  ASSERT_EQ(::chown(tree.Host("QEL3.INI").c_str(), 1234, 4321), 0);
  ASSERT_EQ(Dos().Replace("C:\\NEW.$$$", "C:\\QEL3.INI"), plat::kOk);
  struct stat st {};
  ASSERT_EQ(::stat(tree.Host("QEL3.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 4321u);
}

TEST(Replace, AMissingTargetMakesItARename) {
  DosTree tree;
  tree.Write("NEW.$$$", "new");
  ASSERT_EQ(Dos().Replace("C:\\NEW.$$$", "C:\\QEL3.INI"), plat::kOk);
  EXPECT_EQ(tree.Read("QEL3.INI"), "new");
  EXPECT_FALSE(tree.Exists("NEW.$$$"));
}

TEST(Replace, IsRefusedWhereAnOpenForWritingWouldBe) {
  struct Case {
    const char* what;
    // In a DOS open mode the sharing part stands in bits 4 to 6, so 0x20 is sharing 2 with read
    // access 0. The modes used here are not 0, which leaves 0 free to mean no holder.
    std::uint8_t holderMode;  // an open mode another process holds the target with; 0: none
    bool readOnlyTarget;
    const char* target;
    int code;
  } cases[] = {
      {"another process denies writing", 0x20 /* read, deny write */, false, "C:\\QEL3.INI", plat::kAccessDenied},
      {"another process denies everything", 0x10 /* read, deny all */, false, "C:\\QEL3.INI", plat::kAccessDenied},
      {"a read-only target", 0, true, "C:\\QEL3.INI", plat::kAccessDenied},
      {"a write-protected drive", 0, false, "D:\\QEL3.INI", plat::kAccessDenied},
      {"a directory as target", 0, false, "C:\\DIR", plat::kAccessDenied},
      {"another process reads, denying nothing", 0x40 /* read, deny none */, false, "C:\\QEL3.INI", plat::kOk},
  };
  for (const Case& c : cases) {
    // D is a second, write-protected name for the same directory. D:\QEL3.INI is thus the very
    // file that C: lets be replaced, and the drive alone makes the difference.
    DosTree tree("D=%ROOT%:ro");
    tree.Write("QEL3.INI", "old");
    tree.Write("NEW.$$$", "new");
    tree.MakeDir("DIR");
    if (c.readOnlyTarget) {
      ASSERT_EQ(Dos().SetAttributes("C:\\QEL3.INI", plat::kAttrReadOnly), 0);
    }
    // Declared after the tree, so the holder is destroyed first and its directory is still there
    // while it runs.
    std::unique_ptr<ChildProcess> holder;
    if (c.holderMode != 0) {
      holder = std::make_unique<ChildProcess>(SHARE_HOLDER,
                                              std::vector<std::string>{"C:\\QEL3.INI", std::to_string(c.holderMode)});
      // The line tells that the other process has the file open. Without this wait Replace could
      // run before the hold is in place and succeed.
      ASSERT_EQ(holder->ReadLine(), "opened");
    }
    EXPECT_EQ(Dos().Replace("C:\\NEW.$$$", c.target), c.code) << c.what;
    // A refusal must be complete: the old content stays and the replacement keeps its name. On
    // success both are the other way round.
    EXPECT_EQ(tree.Read("QEL3.INI"), c.code == plat::kOk ? "new" : "old") << c.what;
    EXPECT_EQ(tree.Exists("NEW.$$$"), c.code != plat::kOk) << c.what;
  }
}

TEST(Replace, AHostFailureLeavesBothFiles) {
  struct Case {
    const char* what;
    bool failSync;
    int code;
  } cases[] = {
      {"the new content cannot be forced to the disk", true, plat::kWriteFault},
      {"the rename fails", false, plat::kAccessDenied},
  };
  for (const Case& c : cases) {
    DosTree tree;
    tree.Write("QEL3.INI", "old");
    tree.Write("NEW.$$$", "new");
    int code;
    if (c.failSync) {
      // The failing call is in force for its own block only, so each branch calls Replace inside
      // it and the checks below run on the normal host.
      plat::ScopedHostCall fault(&plat::HostCalls::fsync, +[](int) {
        errno = EIO;
        return -1;
      });
      code = Dos().Replace("C:\\NEW.$$$", "C:\\QEL3.INI");
    } else {
      // With fsync working, Replace gets as far as the rename. EBUSY is reported as access denied,
      // while the EIO above is a write fault.
      plat::ScopedHostCall fault(&plat::HostCalls::rename, +[](const char*, const char*) {
        errno = EBUSY;
        return -1;
      });
      code = Dos().Replace("C:\\NEW.$$$", "C:\\QEL3.INI");
    }
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(tree.Read("QEL3.INI"), "old") << c.what;
    EXPECT_EQ(tree.Read("NEW.$$$"), "new") << c.what;
  }
}

TEST(Replace, ALinkInPlaceOfTheTargetIsFollowed) {
  DosTree tree;
  tree.Write("REAL/QEL3.INI", "old");
  tree.Write("NEW.$$$", "new");
  std::filesystem::create_symlink(tree.Host("REAL/QEL3.INI"), tree.Host("QEL3.INI"));
  ASSERT_EQ(Dos().Replace("C:\\NEW.$$$", "C:\\QEL3.INI"), plat::kOk);
  // The link itself must survive. Renaming onto its name would have put a plain file there and
  // left REAL/QEL3.INI with the old content.
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Host("QEL3.INI")));
  EXPECT_EQ(tree.Read("REAL/QEL3.INI"), "new");
  // A link that leads nowhere names no file to replace: the replacement takes its name.
  tree.Write("NEW.$$$", "newer");
  std::filesystem::create_symlink(tree.Host("NOWHERE/X.INI"), tree.Host("LOST.INI"));
  ASSERT_EQ(Dos().Replace("C:\\NEW.$$$", "C:\\LOST.INI"), plat::kOk);
  EXPECT_FALSE(std::filesystem::is_symlink(tree.Host("LOST.INI")));
  EXPECT_EQ(tree.Read("LOST.INI"), "newer");
}

TEST(Replace, AReplacementTakesTheFirstNameThatIsFreeOrLeftByACrash) {
  DosTree tree;
  tree.Write("QEL3.INI", "old");
  tree.Write("VICTIM.TXT", "keep");
  tree.Write("QELINI.$$$", "another rewrite's");   // held by that rewrite
  std::filesystem::create_symlink(tree.Host("VICTIM.TXT"), tree.Host("QELINI1.$$$"));  // never ours to take
  tree.Write("QELINI2.$$$", "left by a crash");    // held by nobody: taken over
  // The holder reads and denies nothing, yet a file that is open at all counts as in use and is
  // passed over.
  ChildProcess holder(SHARE_HOLDER, {"C:\\QELINI.$$$", "0x40"});
  ASSERT_EQ(holder.ReadLine(), "opened");

  plat::DosFile replacement;
  ASSERT_EQ(Dos().CreateReplacement("C:\\QEL3.INI", "QELINI", replacement), plat::kOk);
  // QELINI.$$$ is held and QELINI1.$$$ is a link, so the third name of the series is the first
  // that can be had.
  EXPECT_EQ(replacement.hostPath(), tree.Host("QELINI2.$$$"));
  plat::DosFile other;
  // Until it is in place, a replacement shuts out even a reader that denies nothing, so nobody
  // sees half-written content.
  EXPECT_EQ(Dos().Open("C:\\QELINI2.$$$", OpenMode(Access::kRead, Sharing::kDenyNone), other), plat::kAccessDenied);
  std::size_t put = 0;
  // Three bytes go into a file that held fifteen. The leftover must have been emptied when it was
  // taken over, or its tail would follow the new text.
  ASSERT_EQ(replacement.Write("new", 3, put), plat::kOk);
  // The file is still open here and is closed only after it has taken the name, so its hold has no
  // gap.
  ASSERT_EQ(Dos().Replace(replacement, "C:\\QEL3.INI"), plat::kOk);
  replacement.Close();

  EXPECT_EQ(tree.Read("QEL3.INI"), "new");  // not "left by a crash" and more
  EXPECT_FALSE(tree.Exists("QELINI2.$$$"));
  EXPECT_EQ(tree.Read("QELINI.$$$"), "another rewrite's");
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Host("QELINI1.$$$")));
  EXPECT_EQ(tree.Read("VICTIM.TXT"), "keep");

  ASSERT_EQ(Dos().CreateReplacement("C:\\QEL3.INI", "QELINI", replacement), plat::kOk);
  // The other way to end a replacement: the temporary file goes and the target is left as it was.
  EXPECT_EQ(Dos().DiscardReplacement(replacement), plat::kOk);
  EXPECT_FALSE(tree.Exists("QELINI2.$$$"));
}

TEST(Replace, ACopyLeftUnfinishedIsDeletedOnlyWhenItIsOneAndNobodyHoldsIt) {
  DosTree tree;
  tree.Write("VICTIM.TXT", "keep");
  const struct {
    const char* name;
    // Judges the name alone. A file is deleted when its name is in the series and it is also
    // neither a link nor held.
    bool inSeries;
    bool deleted;
  } cases[] = {
      {"QELCOPY.$$$", true, true},      // left by a kill
      {"qelcopy7.$$$", true, true},     // in any case
      {"QELCOPY99.$$$", true, true},
      {"QELCOPY1.$$$", true, false},    // held by the copy that is making it
      {"QELCOPY2.$$$", true, false},    // a link: never ours to take
      {"QELCOPY100.$$$", false, false},  // beyond the series
      {"QELCOPY123456789012345.$$$", false, false},
      {"QELCOPY01.$$$", false, false},
      {"QELCOPYX.$$$", false, false},
      {"QELCOPY.TXT", false, false},
      {"QELINI.$$$", false, false},     // another series
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::IsReplacementName(c.name, plat::kCopyReplacementBase), c.inSeries) << c.name;
    // The name of the link is left free, since create_symlink throws when something is already
    // there.
    if (std::string_view(c.name) != "QELCOPY2.$$$") tree.Write(c.name, "a copy");
  }
  std::filesystem::create_symlink(tree.Host("VICTIM.TXT"), tree.Host("QELCOPY2.$$$"));
  ChildProcess holder(SHARE_HOLDER, {"C:\\QELCOPY1.$$$", "0x40"});
  ASSERT_EQ(holder.ReadLine(), "opened");
  for (const auto& c : cases) {
    const int e = Dos().DeleteLeftOverReplacement(ShortString("C:\\") + c.name, plat::kCopyReplacementBase);
    // The code of a refusal is left open; it just must not be kOk. It is printed to explain a
    // failure.
    EXPECT_EQ(e == plat::kOk, c.deleted) << c.name << ": " << e;
    // The link is asked for separately, so that it counts as still there however Exists treats
    // links.
    EXPECT_EQ(std::filesystem::is_symlink(tree.Host(c.name)) || tree.Exists(c.name), !c.deleted) << c.name;
  }
  EXPECT_EQ(tree.Read("VICTIM.TXT"), "keep");
  EXPECT_EQ(tree.Read("QELCOPY1.$$$"), "a copy");
}

TEST(Replace, ACopysReplacementNeedNotWaitForTheDiskAndKeepsItsExecuteBits) {
  // The mask is set to a known value, so that the modes of new files do not depend on who runs the
  // tests. It applies to the whole process and is put back after the loop.
  const mode_t umask = ::umask(022);
  DosTree tree;
  tree.Write("SCAN.SH", "an earlier script, without execute bits");
  ASSERT_EQ(::chmod(tree.Host("SCAN.SH").c_str(), 0640), 0);
  // Static, because the lambda below must capture nothing to become a function pointer.
  static int syncs;
  plat::ScopedHostCall counted(&plat::HostCalls::fsync, +[](int fd) {
    ++syncs;
    // The real call still runs; the hook only counts it.
    return plat::RealHost().fsync(fd);
  });
  for (const plat::Durability durability : {plat::Durability::kSurvivesKill, plat::Durability::kSurvivesCrash}) {
    syncs = 0;
    plat::DosFile replacement;
    ASSERT_EQ(Dos().CreateReplacement("C:\\SCAN.SH", plat::kCopyReplacementBase, replacement), plat::kOk);
    // Execute bits come from the new file and the rest from the old one, whose mode is 0640 in the
    // first round. The owner's 6 becomes 7 and the group's 4 becomes 5, but others may not read
    // and so get no execute bit: 0750.
    ASSERT_EQ(::chmod(replacement.hostPath().c_str(), 0755), 0);  // as a copy of a script makes it
    std::size_t put = 0;
    ASSERT_EQ(replacement.Write("#!/bin/sh\n", 10, put), plat::kOk);
    // Surviving a kill needs no fsync, as the host keeps what was written when a process dies.
    // Surviving a crash of the machine takes two.
    ASSERT_EQ(Dos().Replace(replacement, "C:\\SCAN.SH", durability), plat::kOk);
    replacement.Close();
    EXPECT_EQ(tree.Read("SCAN.SH"), "#!/bin/sh\n");
    // The script runs for those who may read it, as the old file had it.
    EXPECT_EQ(ModeOf(tree.Host("SCAN.SH")), 0750u);
    // The file, then the directory with its new name.
    EXPECT_EQ(syncs, durability == plat::Durability::kSurvivesCrash ? 2 : 0);
  }
  ::umask(umask);
}

TEST(Replace, AReplacementInPlaceLetsEveryReaderInAndKeepsWritersOutUntilItIsClosed) {
  struct Open {
    const char* what;
    OpenMode mode;
    int code;  // while the replacement that took the name is still open
  } opens[] = {
      {"a reader denying nothing", OpenMode(Access::kRead, Sharing::kDenyNone), plat::kOk},
      {"a reader in compatibility mode", OpenMode(Access::kRead, Sharing::kCompatibility), plat::kOk},
      {"a reader denying writes", OpenMode(Access::kRead, Sharing::kDenyWrite), plat::kOk},
      {"a writer", OpenMode(Access::kReadWrite, Sharing::kDenyNone), plat::kAccessDenied},
      {"a reader denying reads", OpenMode(Access::kRead, Sharing::kDenyRead), plat::kAccessDenied},
  };
  // Both ways of replacing are tried: with the old file opened beforehand through OpenToReplace
  // and handed over, and with the target given by name.
  for (const bool held : {true, false}) {
    DosTree tree;
    tree.Write("QEL3.INI", "old");
    plat::DosFile old;
    if (held) {
      ASSERT_EQ(Dos().OpenToReplace("C:\\QEL3.INI", old), plat::kOk);
    }
    plat::DosFile replacement;
    ASSERT_EQ(Dos().CreateReplacement("C:\\QEL3.INI", "QELINI", replacement), plat::kOk);
    std::size_t put = 0;
    ASSERT_EQ(replacement.Write("new", 3, put), plat::kOk);
    ASSERT_EQ(held ? Dos().Replace(replacement, old) : Dos().Replace(replacement, "C:\\QEL3.INI"), plat::kOk);
    const char* how = held ? "held: " : "by name: ";
    for (const Open& o : opens) {
      // A new object in each round, so that one open does not stand in the way of the next.
      plat::DosFile reader;
      EXPECT_EQ(Dos().Open("C:\\QEL3.INI", o.mode, reader), o.code) << how << o.what;
    }
    plat::DosFile second;
    // The new file now bears the name but is still open, and this keeps a second rewrite out until
    // the first is done.
    EXPECT_EQ(Dos().OpenToReplace("C:\\QEL3.INI", second), plat::kAccessDenied) << how << "a second rewrite waits";
    replacement.Close();
    // In the round by name, old was never opened; Close is called on it all the same.
    old.Close();
    EXPECT_EQ(Dos().OpenToReplace("C:\\QEL3.INI", second), plat::kOk) << how << "and then goes on";
    EXPECT_EQ(tree.Read("QEL3.INI"), "new") << how;
  }
}

TEST(Replace, ANameThatIsReplacedOverAndOverIsNeverMissingToAReader) {
  struct Case {
    const char* what;
    const char* hostName;  // as the writer spells it on the host
    const char* dosPath;
  } cases[] = {
      {"spelled in upper case, mixed policy", "QEL3.INI", "C:\\QEL3.INI"},
      {"spelled in mixed case, mixed policy", "Qel3.Ini", "C:\\QEL3.INI"},
      {"the upper policy", "QEL3.INI", "D:\\QEL3.INI"},
  };
  for (const Case& c : cases) {
    // D shows the same directory under the upper policy, so the third case reaches the same host
    // file through another way of looking up names.
    DosTree tree("D=%ROOT%:upper");
    tree.Write(c.hostName, "old");
    // Both paths are built before the fork, so the child needs only system calls. It leaves
    // through _exit, which runs no destructors and so cannot take the tree away from the parent.
    const std::string target = tree.Host(c.hostName), temporary = tree.Host("QELINI.$$$");
    // Another program rewrites the file as fast as it can: a new file, renamed over it.
    const pid_t writer = ::fork();
    if (writer == 0) {
      for (int i = 0; i < 3000; ++i) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, "new", 3) != 3 || ::close(fd) != 0) ::_exit(1);
        // A rename over an existing name is atomic on the host: the name stands for the old file
        // or the new one at every moment. A miss can therefore only come from how the name is
        // looked up.
        if (::rename(temporary.c_str(), target.c_str()) != 0) ::_exit(1);
      }
      ::_exit(0);
    }
    int misses = 0, looks = 0;
    // waitpid gives 0 while the writer runs. The call that ends the loop also reaps it, so no
    // zombie is left.
    for (int status = 0; ::waitpid(writer, &status, WNOHANG) == 0; ++looks) {
      plat::DosFile reader;
      // Opening, asking for existence and searching are counted separately, so one look can add up
      // to three misses.
      if (Dos().Open(c.dosPath, OpenMode(Access::kRead, Sharing::kDenyNone), reader) != plat::kOk) ++misses;
      if (!Dos().Exists(c.dosPath)) ++misses;
      plat::FindState search;
      if (Dos().FindFirst(c.dosPath, 0, search) != plat::kOk) ++misses;
    }
    EXPECT_EQ(misses, 0) << c.what << ", of " << looks << " looks";
    // Zero misses would prove nothing if the reader had hardly looked while the writer was at
    // work.
    EXPECT_GT(looks, 100) << c.what;
  }
}
