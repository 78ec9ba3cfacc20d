// The rewrite cycle's replacement of an INI file: the file holds its old or
// its new content in full at every moment, keeps its owner and permissions,
// is not replaced while another program keeps it from being written, and no
// temporary file is left behind.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/file_utilities.h"
#include "common/gemevar.h"
#include "common/ini_file.h"
#include "common/time_helpers.h"
#include "platform/dos_error.h"
#include "platform/dos_time.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "tests/support/child_process.h"
#include "tests/support/disk_fault.h"
#include "tests/support/dos_tree.h"
#include "tests/support/manual_clock.h"

using testing_support::ChildProcess;
using testing_support::DosTree;

namespace {

// An INI file of many sections, large enough to be written in several blocks.
std::string LargeIni() {
  std::string text;
  for (int i = 0; i < 4000; ++i) {
    text += "[Gate" + std::to_string(i) + "]\r\nGATENAME=gate" + std::to_string(i) + ".example\r\n";
    text += "DIR=C:\\QEL3\\GATES\\G" + std::to_string(i) + "\r\n\r\n";
  }
  return text + "[Launch]\r\nWaitInt=5\r\n";
}

// A file of the rewrite's series QELINI.$$$, QELINI1.$$$, ... in a host directory.
bool TemporaryLeftIn(const std::string& hostDir) {
  for (const auto& entry : std::filesystem::directory_iterator(hostDir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("QELINI") && name.ends_with(".$$$")) return true;
  }
  return false;
}

bool TemporaryLeft(const DosTree& tree) {
  return TemporaryLeftIn(tree.root()) || (tree.Exists("QEL3") && TemporaryLeftIn(tree.Host("QEL3")));
}

// The whole file as a program of the system reads it: through the layer,
// denying nothing.
std::string ReadAsTheProgramsDo(const ShortString& path) {
  plat::DosFile file;
  std::string text;
  if (plat::Win32().Open(path, plat::OpenMode(plat::Access::kRead, plat::Sharing::kDenyNone), file) != 0) return text;
  char buffer[65536];
  std::size_t got = 0;
  while (file.Read(buffer, sizeof buffer, got) == 0 && got > 0) text.append(buffer, got);
  return text;
}

constexpr int kWrites = 40;

// An INI file whose one large section is the mark of its whole content: each
// of its lines holds the key.
std::string LargeSection(const std::string& section, const std::string& key) {
  std::string text = "[" + section + "]\r\n";
  for (int i = 0; i < 3000; ++i) text += key + "=" + std::to_string(i) + "\r\n";
  return text;
}

std::size_t CountLines(const std::string& text, const std::string& start) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n" + start); at != std::string::npos; at = text.find("\r\n" + start, at + 1))
    ++count;
  return count;
}

struct Writer {
  const char* file;     // the DOS path it writes
  const char* section;  // the section whose keys it sets
};
struct Watched {
  ShortString file;  // the DOS path it is read under
  std::string key;  // of its large section
};

// Runs the writers at once, each kWrites times, while the files are read
// again and again; the number of reads that saw a file without its whole
// large section or cut short.
int DamagedReadsWhileWriting(const std::vector<Writer>& writers, const std::vector<Watched>& watched) {
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0}, reads{0};
  // The reader pauses between its rounds, as readers do: Windows renames over
  // no open file, so a reader that never let go would hold every rewrite off.
  std::thread reader([&] {
    while (!stop) {
      for (const Watched& w : watched) {
        const std::string text = ReadAsTheProgramsDo(w.file);
        if (CountLines(text, w.key + "=") != 3000 || !text.ends_with("\r\n")) ++bad;
        ++reads;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (const Writer& w : writers)
    children.push_back(std::make_unique<ChildProcess>(
        INI_WRITER, std::vector<std::string>{w.file, w.section, std::to_string(kWrites)}));
  for (auto& child : children) EXPECT_EQ(child->ReadAll(), "done\n");  // no write failed
  stop = true;
  reader.join();
  EXPECT_TRUE(watched.empty() || reads > 0);
  return bad;
}

// Every key the writer of a section set: SECTION<i>=<i> for i below count.
void ExpectEveryKey(const std::string& text, const std::string& section, int count) {
  EXPECT_NE(text.find("[" + section + "]\r\n"), std::string::npos) << section;
  for (int i = 0; i < count; ++i)
    EXPECT_NE(text.find("\r\n" + section + std::to_string(i) + "=" + std::to_string(i) + "\r\n"), std::string::npos)
        << section << i;
}

}  // namespace

// A reader that keeps the file open and denies nothing lets it be written:
// the POSIX build renames the new content over it, but Windows renames over
// no open file, so there the rewrite waits for the reader and is refused
// while it stays.
#ifdef _WIN32
constexpr int kBesideAReader = plat::kAccessDenied;
#else
constexpr int kBesideAReader = 0;
#endif

TEST(IniRewrite, AFileThatAnotherProgramKeepsFromWritingIsNotReplaced) {
  struct Case {
    const char* what;
    const char* holderMode;
    int code;  // of the run-time error; 0: written
  } cases[] = {
      {"read, deny write", "0x20", plat::kAccessDenied},
      {"read/write, deny write", "0x22", plat::kAccessDenied},
      {"read, deny none", "0x40", kBesideAReader},
  };
  testing_support::ManualClock clock(2024, 5, 1, 12, 0, 0);  // the writer's wait for the holder passes at once
  for (const Case& c : cases) {
    DosTree tree;
    const std::string old = "[Launch]\r\nWaitInt=5\r\n";
    tree.Write("QEL3.INI", old);
    ChildProcess holder(SHARE_HOLDER, {"C:\\QEL3.INI", c.holderMode});
    ASSERT_EQ(holder.ReadLine(), "opened");
    int code = 0;
    try {
      WriteIniString("Launch", "WaitInt", "7", "C:\\QEL3.INI");
    } catch (const plat::RuntimeIoError& e) {
      code = e.code();
    }
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(tree.Read("QEL3.INI"), c.code == 0 ? "[Launch]\r\nWaitInt=7\r\n" : old) << c.what;
    EXPECT_FALSE(TemporaryLeft(tree)) << c.what;
  }
}

TEST(IniRewrite, AFullDiskInTheMiddleOfTheWriteLeavesTheOldFile) {
  DosTree tree;
  const std::string old = LargeIni();
  tree.Write("QEL3.INI", old);
  // The lines before the change reach the disk in one write, the rest does not.
  const testing_support::ScopedDiskFault full(testing_support::DiskFault::kFull, 1);
  try {
    WriteIniString("Launch", "WaitInt", "7", "C:\\QEL3.INI");
    FAIL() << "no run-time error";
  } catch (const plat::RuntimeIoError& e) {
    EXPECT_EQ(e.code(), plat::kWriteFault);
    EXPECT_EQ(e.place(), "Write(C:\\QELINI.$$$)");
  }
  EXPECT_EQ(tree.Read("QEL3.INI"), old);
  EXPECT_FALSE(TemporaryLeft(tree));
}

TEST(IniRewrite, TwoWritersOfOneFileBothLandAndReadersSeeTheOldOrTheNewContent) {
  DosTree tree;
  tree.Write("QEL3/QEL3.INI", LargeSection("Gates", "GATENAME"));
  EXPECT_EQ(DamagedReadsWhileWriting({{"C:\\QEL3\\QEL3.INI", "Alpha"}, {"C:\\QEL3\\QEL3.INI", "Beta"}},
                                     {{"C:\\QEL3\\QEL3.INI", "GATENAME"}}),
            0);
  const std::string text = tree.Read("QEL3/QEL3.INI");
  EXPECT_EQ(CountLines(text, "GATENAME="), 3000u);
  ExpectEveryKey(text, "Alpha", kWrites);
  ExpectEveryKey(text, "Beta", kWrites);
  EXPECT_FALSE(TemporaryLeft(tree));
}

TEST(IniRewrite, TwoWritersOfAFileThatIsNotThereYetBothLand) {
  DosTree tree;
  tree.MakeDir("QEL3");
  EXPECT_EQ(DamagedReadsWhileWriting({{"C:\\QEL3\\QELCC.INI", "Alpha"}, {"C:\\QEL3\\QELCC.INI", "Beta"}}, {}), 0);
  const std::string text = tree.Read("QEL3/QELCC.INI");
  ExpectEveryKey(text, "Alpha", kWrites);
  ExpectEveryKey(text, "Beta", kWrites);
  EXPECT_FALSE(TemporaryLeft(tree));
}

TEST(IniRewrite, WritersOfTwoFilesOfOneDirectoryKeepToTheirOwnFile) {
  DosTree tree;
  tree.Write("QEL3/QEL3.INI", LargeSection("Gates", "GATENAME"));
  tree.Write("QEL3/QELCC.INI", LargeSection("Connector", "POSTOFFICE"));
  EXPECT_EQ(DamagedReadsWhileWriting({{"C:\\QEL3\\QEL3.INI", "Alpha"}, {"C:\\QEL3\\QELCC.INI", "Beta"}},
                                     {{"C:\\QEL3\\QEL3.INI", "GATENAME"}, {"C:\\QEL3\\QELCC.INI", "POSTOFFICE"}}),
            0);
  const std::string main = tree.Read("QEL3/QEL3.INI");
  const std::string connector = tree.Read("QEL3/QELCC.INI");
  ExpectEveryKey(main, "Alpha", kWrites);
  ExpectEveryKey(connector, "Beta", kWrites);
  EXPECT_EQ(CountLines(main, "POSTOFFICE="), 0u);
  EXPECT_EQ(CountLines(connector, "GATENAME="), 0u);
  EXPECT_EQ(main.find("[Beta]"), std::string::npos);
  EXPECT_EQ(connector.find("[Alpha]"), std::string::npos);
  EXPECT_FALSE(TemporaryLeft(tree));
}

#ifndef _WIN32
// What only a POSIX host has: owners and permission bits, a kill at a chosen
// host call (ini_write_child), a link onto another file system.

namespace {

// What WriteIniString makes of the file when nothing goes wrong.
std::string WrittenWithoutFault(const std::string& before, const char* section, const char* key, const char* value) {
  DosTree tree;
  tree.Write("QEL3.INI", before);
  WriteIniString(section, key, value, "C:\\QEL3.INI");
  return tree.Read("QEL3.INI");
}

std::string HostRead(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct stat HostStatus(const std::string& hostPath) {
  struct stat st {};
  EXPECT_EQ(::stat(hostPath.c_str(), &st), 0);
  return st;
}

}  // namespace

TEST(IniRewrite, AProtectedFileIsRewrittenWithItsPermissions) {
  DosTree tree;
  tree.Write("QEL3/QEL3.INI", "[Launch]\r\nWaitInt=5\r\n");
  const std::string host = tree.Host("QEL3/QEL3.INI");
  ASSERT_EQ(::chmod(host.c_str(), 0640), 0);
  SetFileDate("C:\\QEL3\\QEL3.INI", plat::PackDosTime({1997, 3, 1, 10, 0, 0}));
  ASSERT_EQ(plat::Win32().SetAttributes("C:\\QEL3\\QEL3.INI", plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem),
            0);
  // The launcher keeps the installation directory current and names the file bare.
  InstallDir = "C:\\QEL3";
  ASSERT_EQ(ChangeDir(InstallDir), 0);
  const std::time_t before = std::time(nullptr);

  WriteIniString("Launch", "WaitInt", "7", IniName);

  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), "[Launch]\r\nWaitInt=7\r\n");
  std::uint8_t attributes = 0xFF;
  ASSERT_EQ(plat::Win32().GetAttributes("C:\\QEL3\\QEL3.INI", attributes), 0);
  EXPECT_EQ(attributes, plat::kAttrNormal);
  const struct stat st = HostStatus(host);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the read-only attribute gave the owner's write bit back
  const std::time_t stamp =
      plat::HostTimeFromDos(static_cast<std::uint32_t>(GetFileDate("C:\\QEL3\\QEL3.INI"))).value();
  EXPECT_GE(stamp, before - 2);  // the time of the write, in two-second steps
  EXPECT_LE(stamp, std::time(nullptr));
  EXPECT_FALSE(TemporaryLeft(tree));
  InstallDir.clear();
}

TEST(IniRewrite, AFileOfAnotherOwnerKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can rewrite a file of another owner and give it back";
  DosTree tree;
  tree.Write("QEL3/QEL3.INI", "[Launch]\r\nWaitInt=5\r\n");
  const std::string host = tree.Host("QEL3/QEL3.INI");
  ASSERT_EQ(::chown(host.c_str(), 1234, 4321), 0);
  WriteIniString("Launch", "WaitInt", "7", "C:\\QEL3\\QEL3.INI");
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), "[Launch]\r\nWaitInt=7\r\n");
  const struct stat st = HostStatus(host);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 4321u);
  EXPECT_FALSE(TemporaryLeft(tree));
}

TEST(IniRewrite, AKillAtAnyMomentLeavesTheOldOrTheNewContentInFull) {
  const std::string old = LargeIni();
  const std::string written = WrittenWithoutFault(old, "Launch", "WaitInt", "7");
  ASSERT_NE(written, old);
  struct Case {
    const char* call;
    const char* n;
    bool killed;
    bool newContent;
  } cases[] = {
      {"write", "1", true, false},     // the first block of the new content
      {"write", "2", true, false},     // its last block
      {"fsync", "1", true, false},     // the new content complete, not yet in place
      {"rename", "1", true, true},     // in place
      {"write", "1000", false, true},  // no kill
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.call) + " " + c.n;
    DosTree tree;
    tree.Write("QEL3/QEL3.INI", old);
    ChildProcess writer(INI_WRITE_CHILD, {"C:\\QEL3\\QEL3.INI", "Launch", "WaitInt", "7", c.call, c.n});
    EXPECT_EQ(writer.ReadLine(), c.killed ? "" : "done") << what;
    EXPECT_EQ(writer.Wait(), c.killed ? 128 + 9 : 0) << what;
    EXPECT_TRUE(tree.Read("QEL3/QEL3.INI") == (c.newContent ? written : old)) << what;
    // The next write goes through, over whatever a killed one left beside the file.
    WriteIniString("Launch", "WaitInt", "7", "C:\\QEL3\\QEL3.INI");
    EXPECT_TRUE(tree.Read("QEL3/QEL3.INI") == written) << what;
    EXPECT_FALSE(TemporaryLeft(tree)) << what;
  }
}

TEST(IniRewrite, ALinkOntoAnotherFileSystemIsRewrittenWhereItsFileLies) {
  DosTree tree;
  std::string other = "/dev/shm/qelini.XXXXXX";
  struct stat shm {}, root {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(tree.root().c_str(), &root) != 0 || shm.st_dev == root.st_dev ||
      ::mkdtemp(other.data()) == nullptr)
    GTEST_SKIP() << "no second file system at /dev/shm";
  const struct RemovedAtTheEnd {
    std::string dir;
    ~RemovedAtTheEnd() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } removed{other};
  const std::string real = other + "/QEL3.INI";
  std::ofstream(real, std::ios::binary) << "[Launch]\r\nWaitInt=5\r\n";
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  tree.MakeDir("QEL3");
  ASSERT_EQ(::symlink(real.c_str(), tree.Host("QEL3/QEL3.INI").c_str()), 0);

  EXPECT_NO_THROW(WriteIniString("Launch", "WaitInt", "7", "C:\\QEL3\\QEL3.INI"));

  EXPECT_EQ(HostRead(real), "[Launch]\r\nWaitInt=7\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Host("QEL3/QEL3.INI")));
  EXPECT_EQ(HostStatus(real).st_mode & 07777, 0640u);
  EXPECT_FALSE(TemporaryLeft(tree));
  EXPECT_FALSE(TemporaryLeftIn(other));
}
#endif
