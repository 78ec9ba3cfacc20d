#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/dos_time.h"
#include "platform/host_calls_posix.h"
#include "platform/file_services.h"
#include "platform/name_lookup.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"

using plat::Access;
using plat::Dos;
using plat::OpenMode;
using plat::Sharing;
using plat::Win32;
using testing_support::DosTree;

namespace {

const OpenMode kRead(Access::kRead, Sharing::kDenyNone);
const OpenMode kReadWrite(Access::kReadWrite, Sharing::kDenyNone);

std::string ReadAll(const ShortString& path) {
  plat::DosFile file;
  if (Dos().Open(path, kRead, file) != 0) return "<not opened>";
  std::string text(4096, '\0');
  std::size_t got = 0;
  file.Read(text.data(), text.size(), got);
  text.resize(got);
  return text;
}

}  // namespace

TEST(NameSpace, DosPathsReachHostFilesCaseInsensitively) {
  DosTree tree;
  tree.Write("QEL3/GATES/FILES/X.MSG", "message");
  tree.Write("QEL3/QEL3.INI", "ini");
  struct Case {
    const char* path;
    const char* content;
  } cases[] = {
      {"C:\\qel3\\gates\\files\\x.msg", "message"},
      {"c:/QEL3/Gates/Files/X.Msg", "message"},
      {"C:\\\\QEL3.INI", "<not opened>"},
      {"C:\\\\QEL3\\\\QEL3.INI", "ini"},
      {"C:\\QEL3\\.\\GATES\\..\\QEL3.INI", "ini"},
      {"C:\\..\\..\\QEL3\\QEL3.INI", "ini"},  // ".." at the root stays at the root
      {"QEL3\\QEL3.INI", "ini"},               // relative to the current directory C:\ .
      {"\\QEL3\\QEL3.INI", "ini"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.path), c.content) << c.path;
}

TEST(NameSpace, ErrorCodesOfMissingPartsAndDrives) {
  DosTree tree("A=:notready;D=%ROOT%/D;M=%ROOT%/MISSING;U=%ROOT%/UP:upper;V=%ROOT%/GONE:upper");
  tree.Write("QEL3/QEL3.INI", "");
  tree.Write("UP/FILE.TXT", "");
  plat::DosFile file;
  struct Case {
    const char* path;
    int code;
  } cases[] = {
      {"C:\\QEL3\\MISSING.INI", plat::kFileNotFound},
      {"C:\\NODIR\\QEL3.INI", plat::kPathNotFound},
      {"C:\\QEL3\\QEL3.INI\\X", plat::kPathNotFound},  // a file used as a directory
      {"Q:\\X.TXT", plat::kPathNotFound},               // a drive the map does not have
      {"M:\\X.TXT", plat::kPathNotFound},               // a drive whose host directory is missing
      {"M:\\DIR\\X.TXT", plat::kPathNotFound},
      {"A:\\$.$", plat::kDriveNotReady},
      {"C:\\QEL3", plat::kAccessDenied},                // a directory is not a file
  };
  for (const Case& c : cases) EXPECT_EQ(Dos().Open(c.path, kRead, file), c.code) << c.path;
  // A create learns of a missing directory from the host's open, on a drive
  // of either case policy; an existence test of any of them is a plain no.
  for (const char* path : {"M:\\X.TXT", "C:\\NODIR\\X.TXT", "U:\\NODIR\\X.TXT", "U:\\FILE.TXT\\X",
                           "V:\\X.TXT"}) {
    EXPECT_EQ(Dos().Create(path, kReadWrite, file), plat::kPathNotFound) << path;
    EXPECT_EQ(Dos().OpenOrCreate(path, kReadWrite, file), plat::kPathNotFound) << path;
    EXPECT_FALSE(Dos().Exists(path)) << path;
  }
  EXPECT_FALSE(Dos().Exists("U:\\MISSING.TXT"));
  EXPECT_TRUE(Dos().Exists("U:\\file.txt"));
}

TEST(NameSpace, CurrentDirectoryIsShownThroughTheLongestDrivePrefix) {
  DosTree tree("D=%ROOT%/DATA");
  tree.MakeDir("QEL3/GATES");
  tree.MakeDir("DATA/IN");
  ShortString dir;
  ASSERT_EQ(Dos().GetCurrentDirectory(0, dir), 0);
  EXPECT_EQ(dir, "C:\\");
  ASSERT_EQ(Dos().ChangeDirectory("qel3\\gates"), 0);
  ASSERT_EQ(Dos().GetCurrentDirectory(0, dir), 0);
  EXPECT_EQ(dir, "C:\\QEL3\\GATES");
  EXPECT_EQ(std::filesystem::current_path().string(), tree.Host("QEL3/GATES"));
  ASSERT_EQ(Dos().ChangeDirectory("D:\\IN"), 0);
  EXPECT_EQ(plat::CurrentDrive(), 'D');
  ASSERT_EQ(Dos().GetCurrentDirectory('C', dir), 0);
  EXPECT_EQ(dir, "C:\\QEL3\\GATES");  // each drive keeps its own current directory
  ShortString shown;
  ASSERT_TRUE(Dos().DosPathOfHost(tree.Host("DATA/IN"), shown));
  EXPECT_EQ(shown, "D:\\IN");
  ASSERT_TRUE(Dos().DosPathOfHost(tree.Host("QEL3"), shown));
  EXPECT_EQ(shown, "C:\\QEL3");
  EXPECT_EQ(Dos().ChangeDirectory("C:\\NOWHERE"), plat::kPathNotFound);
}

TEST(NameSpace, FullPathsStayOnTheirDriveAndTakeTheDisksSpelling) {
  // D: lies inside C:, so a host path of D: has a shorter name through D:.
  DosTree tree("D=%ROOT%/Data");
  tree.MakeDir("Qel3/Gates");
  tree.MakeDir("Data/In");
  tree.Write("Qel3/Gates/m.msg", "");
  ASSERT_EQ(Dos().ChangeDirectory("C:\\QEL3"), 0);
  struct Case {
    const char* path;
    int code;
    const char* full;
  } cases[] = {
      {"c:\\qel3\\gates\\", 0, "C:\\Qel3\\Gates"},
      {"gates\\..\\.\\GATES\\M.MSG", 0, "C:\\Qel3\\Gates\\m.msg"},
      {"\\", 0, "C:\\"},
      {"C:", 0, "C:\\Qel3"},
      {"C:\\DATA\\IN", 0, "C:\\Data\\In"},
      {"D:\\in", 0, "D:\\In"},
      {"D:\\", 0, "D:\\"},
      {"C:\\QEL3\\NOWHERE", plat::kFileNotFound, ""},
      {"C:\\NOWHERE\\X", plat::kPathNotFound, ""},
      {"Q:\\", plat::kPathNotFound, ""},
  };
  for (const Case& c : cases) {
    ShortString full;
    EXPECT_EQ(Win32().FullPath(c.path, full), c.code) << c.path;
    if (c.code == 0) {
      EXPECT_EQ(full, c.full) << c.path;
    }
  }
}

TEST(NameSpace, FindTellsALinkAndTheFinalPathWhereItReallyLeads) {
  // D: lies inside C:; a link may lead anywhere, to another drive or none.
  DosTree tree("D=%ROOT%/Medium");
  tree.Write("Medium/Disk1/Real.txt", "real");
  tree.Write("Elsewhere/Secret.txt", "not on D:");
  tree.MakeDir("\xE6\x97\xA5");  // a name neither code page can show
  const auto link = [&](const char* to, const char* at) {
    std::filesystem::create_symlink(tree.Host(to), tree.Host(at));
  };
  link("Medium/Disk1/Real.txt", "Medium/Disk1/Alias.txt");
  link("Medium/Disk1", "Medium/Disk1/Loop");
  link("Elsewhere", "Medium/Disk1/Out");
  link("\xE6\x97\xA5", "Medium/Disk1/Unshown");
  std::filesystem::create_symlink("/nowhere/at/all", tree.Host("Medium/Disk1/Dangling"));

  plat::FindState search;
  std::vector<std::string> links, plain;
  for (int e = Win32().FindFirst("D:\\DISK1\\*.*", plat::kAttrDirectory, search); e == 0; e = Win32().FindNext(search))
    (search.found.link ? links : plain).push_back(search.found.name.str());
  std::sort(links.begin(), links.end());
  std::sort(plain.begin(), plain.end());
  EXPECT_EQ(links, (std::vector<std::string>{"Alias.txt", "Loop", "Out", "Unshown"}));  // the dangling one is gone
  EXPECT_EQ(plain, (std::vector<std::string>{".", "..", "Real.txt"}));
  // A search for one name tells it as well.
  ASSERT_EQ(Win32().FindFirst("D:\\DISK1\\ALIAS.TXT", 0, search), 0);
  EXPECT_TRUE(search.found.link);
  EXPECT_EQ(search.found.size, 4);  // of what it names
  ASSERT_EQ(Win32().FindFirst("D:\\DISK1\\REAL.TXT", 0, search), 0);
  EXPECT_FALSE(search.found.link);

  const struct {
    const char* path;
    int code;
    const char* final;
  } cases[] = {
      {"D:\\DISK1\\ALIAS.TXT", 0, "D:\\Disk1\\Real.txt"},
      {"D:\\DISK1\\LOOP\\LOOP\\REAL.TXT", 0, "D:\\Disk1\\Real.txt"},
      {"D:\\DISK1\\LOOP", 0, "D:\\Disk1"},
      {"D:\\DISK1\\OUT\\SECRET.TXT", 0, "C:\\Elsewhere\\Secret.txt"},
      {"C:\\MEDIUM\\DISK1", 0, "D:\\Disk1"},  // through the drive whose root is the longest prefix
      {"D:\\DISK1\\UNSHOWN", plat::kPathNotFound, ""},
      {"D:\\DISK1\\DANGLING", plat::kFileNotFound, ""},
  };
  for (const auto& c : cases) {
    ShortString final;
    EXPECT_EQ(Win32().FinalPath(c.path, final), c.code) << c.path;
    if (c.code == 0) {
      EXPECT_EQ(final, c.final) << c.path;
    }
  }
}

TEST(NameSpace, NewFilesKeepTheSpellingOfTheProgram) {
  DosTree tree("U=%ROOT%/UP:upper");
  tree.MakeDir("QEL3");
  tree.MakeDir("UP");
  plat::DosFile file;
  ASSERT_EQ(Dos().Create("C:\\qel3\\New.Txt", kReadWrite, file), 0);
  file.Close();
  EXPECT_TRUE(tree.Exists("QEL3/New.Txt"));
  ASSERT_EQ(Dos().Create("C:\\QEL3\\NEW.TXT", kReadWrite, file), 0);  // the same file, emptied
  file.Close();
  EXPECT_FALSE(tree.Exists("QEL3/NEW.TXT"));
  ASSERT_EQ(Dos().Create("U:\\lower.txt", kReadWrite, file), 0);  // an upper-case drive stays upper case
  file.Close();
  EXPECT_TRUE(tree.Exists("UP/LOWER.TXT"));
  tree.Write("UP/mixed.txt", "");
  EXPECT_EQ(Dos().Open("U:\\MIXED.TXT", kRead, file), plat::kFileNotFound);  // one exact stat only
}

TEST(NameSpace, CreateNewClaimsANameOnlyOnce) {
  DosTree tree;
  tree.Write("QEL3/taken.sta", "keep");
  plat::DosFile file, other;
  EXPECT_EQ(Dos().CreateNew("C:\\QEL3\\TAKEN.STA", kReadWrite, file), plat::kFileExists);  // in any spelling
  EXPECT_EQ(tree.Read("QEL3/taken.sta"), "keep");
  ASSERT_EQ(Dos().CreateNew("C:\\QEL3\\FRESH.STA", kReadWrite, file), 0);
  EXPECT_EQ(Dos().CreateNew("C:\\QEL3\\FRESH.STA", kReadWrite, other), plat::kFileExists);  // while it is open
  std::size_t put = 0;
  ASSERT_EQ(file.Write("new", 3, put), 0);
  file.Close();
  EXPECT_EQ(tree.Read("QEL3/FRESH.STA"), "new");
  EXPECT_EQ(Dos().CreateNew("C:\\NOWHERE\\X.STA", kReadWrite, file), plat::kPathNotFound);
}

TEST(NameSpace, ReadOnlyFilesAndMediaRefuseWritesAlsoForRoot) {
  DosTree tree("R=%ROOT%/CD:ro");
  tree.Write("LOCKED.INI", "keep");
  tree.Write("CD/SETUP.EXE", "program");
  ASSERT_EQ(Dos().SetAttributes("C:\\LOCKED.INI", plat::kAttrReadOnly), 0);
  plat::DosFile file;
  EXPECT_EQ(Dos().Open("C:\\LOCKED.INI", kReadWrite, file), plat::kAccessDenied);
  EXPECT_EQ(Dos().Create("C:\\LOCKED.INI", kReadWrite, file), plat::kAccessDenied);
  EXPECT_EQ(Dos().Delete("C:\\LOCKED.INI"), plat::kAccessDenied);
  EXPECT_EQ(Dos().Rename("C:\\LOCKED.INI", "C:\\OTHER.INI"), plat::kAccessDenied);
  EXPECT_EQ(Dos().Open("C:\\LOCKED.INI", kRead, file), 0);
  file.Close();
  EXPECT_EQ(tree.Read("LOCKED.INI"), "keep");

  EXPECT_EQ(Dos().Open("R:\\SETUP.EXE", kReadWrite, file), plat::kAccessDenied);
  EXPECT_EQ(Dos().Create("R:\\NEW.TXT", kReadWrite, file), plat::kAccessDenied);
  EXPECT_EQ(Dos().Delete("R:\\SETUP.EXE"), plat::kAccessDenied);
  EXPECT_EQ(Dos().MakeDirectory("R:\\DIR"), plat::kAccessDenied);
  EXPECT_EQ(Dos().SetAttributes("R:\\SETUP.EXE", 0), plat::kAccessDenied);
  EXPECT_EQ(Dos().Open("R:\\SETUP.EXE", kRead, file), 0);

  ASSERT_EQ(Dos().SetAttributes("C:\\LOCKED.INI", plat::kAttrNormal), 0);
  EXPECT_EQ(Dos().Delete("C:\\LOCKED.INI"), 0);
}

TEST(NameSpace, ProgramsGetExecuteBitsThatClearingAttributesKeeps) {
  DosTree tree;
  struct Case {
    const char* name;
    bool executable;
  } cases[] = {{"C:\\INSTL32.EXE", true}, {"C:\\TOOL.com", true}, {"C:\\VIRUS.BAT", true}, {"C:\\QEL3.INI", false}};
  for (const Case& c : cases) {
    plat::DosFile file;
    ASSERT_EQ(Dos().Create(c.name, kReadWrite, file), 0);
    file.Close();
    ASSERT_EQ(Dos().SetAttributes(c.name, plat::kAttrReadOnly), 0);
    ASSERT_EQ(Dos().SetAttributes(c.name, plat::kAttrNormal), 0);
    std::string host;
    ASSERT_EQ(Dos().HostPath(c.name, host), 0);
    EXPECT_EQ(::access(host.c_str(), X_OK) == 0 || (::geteuid() == 0 && c.executable),
              c.executable)
        << c.name;
    struct stat st {};
    ::stat(host.c_str(), &st);
    EXPECT_EQ((st.st_mode & S_IXUSR) != 0, c.executable) << c.name;
  }
}

TEST(NameSpace, AttributesLiveInTheModeAndTheExtendedAttribute) {
  DosTree tree;
  tree.Write("FILE.TXT", "");
  tree.Write(".profile", "");
  tree.MakeDir("SUB");
  std::uint8_t attributes = 0xFF;
  ASSERT_EQ(Dos().GetAttributes("C:\\FILE.TXT", attributes), 0);
  EXPECT_EQ(attributes, plat::kAttrNormal);
  ASSERT_EQ(Dos().GetAttributes("C:\\.PROFILE", attributes), 0);
  EXPECT_EQ(attributes, plat::kAttrHidden);  // a dot name is hidden
  ASSERT_EQ(Dos().GetAttributes("C:\\SUB", attributes), 0);
  EXPECT_EQ(attributes, plat::kAttrDirectory);
  ASSERT_EQ(Dos().SetAttributes("C:\\FILE.TXT", plat::kAttrHidden | plat::kAttrSystem | plat::kAttrReadOnly), 0);
  ASSERT_EQ(Dos().GetAttributes("C:\\FILE.TXT", attributes), 0);
  if (attributes != plat::kAttrReadOnly) {  // a file system without extended attributes keeps only read-only
    EXPECT_EQ(attributes, plat::kAttrHidden | plat::kAttrSystem | plat::kAttrReadOnly);
    char text[16] = {};
    ASSERT_GT(::getxattr(tree.Host("FILE.TXT").c_str(), "user.DOSATTRIB", text, sizeof text - 1), 0);
    EXPECT_STREQ(text, "0x7");
  }
}

// The owner of a file sets and clears every attribute from every other
// combination, whatever the order of the steps underneath (a user.* extended
// attribute can be changed only by a writer, and read-only takes the write
// bits away); a step that fails leaves the file as it was.
TEST(NameSpace, TheOwnerChangesEveryAttributeInAnyOrderAndAFailureChangesNothing) {
  DosTree tree;
  tree.Write("FILE.TXT", "");
  tree.MakeDir("SUB");
  constexpr std::uint8_t kBits[] = {plat::kAttrReadOnly, plat::kAttrHidden, plat::kAttrSystem, plat::kAttrArchive};
  const auto combination = [&](unsigned n) {
    std::uint8_t a = 0;
    for (unsigned i = 0; i < 4; ++i)
      if (n & (1u << i)) a |= kBits[i];
    return a;
  };
  std::uint8_t attributes = 0;
  ASSERT_EQ(Dos().SetAttributes("C:\\FILE.TXT", plat::kAttrHidden), 0);
  ASSERT_EQ(Dos().GetAttributes("C:\\FILE.TXT", attributes), 0);
  const bool keepsAll = attributes == plat::kAttrHidden;  // else only read-only is kept
  const std::uint8_t kept = keepsAll ? 0xFF : plat::kAttrReadOnly;
  for (const char* name : {"C:\\FILE.TXT", "C:\\SUB"}) {
    const std::uint8_t directory = name[3] == 'S' ? plat::kAttrDirectory : 0;
    const std::uint8_t keptHere = directory != 0 && !keepsAll ? 0 : kept;  // a directory's read-only is stored
    for (unsigned from = 0; from < 16; ++from)
      for (unsigned to = 0; to < 16; ++to) {
        ASSERT_EQ(Dos().SetAttributes(name, combination(from)), 0) << name << " " << from;
        ASSERT_EQ(Dos().SetAttributes(name, combination(to)), 0) << name << " " << from << " -> " << to;
        ASSERT_EQ(Dos().GetAttributes(name, attributes), 0);
        EXPECT_EQ(attributes, (combination(to) & keptHere) | directory) << name << " " << from << " -> " << to;
      }
    ASSERT_EQ(Dos().SetAttributes(name, plat::kAttrNormal), 0);
  }

  // The mode is the last step; when the host refuses it, the extended
  // attribute changed before it is taken back.
  const std::string host = tree.Host("FILE.TXT");
  for (const std::uint8_t wanted : {std::uint8_t(plat::kAttrReadOnly | plat::kAttrSystem),
                                    std::uint8_t(plat::kAttrHidden)}) {
    ASSERT_EQ(Dos().SetAttributes("C:\\FILE.TXT", plat::kAttrArchive | plat::kAttrReadOnly), 0);
    struct stat before {};
    ASSERT_EQ(::stat(host.c_str(), &before), 0);
    {
      static int calls;
      calls = 0;
      // The first chmod may lend the owner's write bit; the one that sets
      // the new mode fails.
      plat::ScopedHostCall refuse(&plat::HostCalls::chmod, +[](const char* path, mode_t mode) {
        if (++calls == 2) {
          errno = EPERM;
          return -1;
        }
        return plat::RealHost().chmod(path, mode);
      });
      EXPECT_EQ(Dos().SetAttributes("C:\\FILE.TXT", wanted), plat::kAccessDenied);
    }
    ASSERT_EQ(Dos().GetAttributes("C:\\FILE.TXT", attributes), 0);
    EXPECT_EQ(attributes, (plat::kAttrArchive | plat::kAttrReadOnly) & kept) << int(wanted);
    struct stat after {};
    ASSERT_EQ(::stat(host.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << int(wanted);
  }
  ASSERT_EQ(Dos().SetAttributes("C:\\FILE.TXT", plat::kAttrNormal), 0);
}

TEST(NameSpace, TimeStampsAreDosTimesThatSurviveLaterWritesAndAreNeverTakenForOthers) {
  DosTree tree;
  plat::DosFile file;
  ASSERT_EQ(Dos().Create("C:\\DATED.TXT", kReadWrite, file), 0);
  const std::uint32_t march1997 = plat::PackDosTime({1997, 3, 1, 10, 0, 0});
  ASSERT_EQ(file.SetTime(march1997), 0);
  std::size_t put = 0;
  ASSERT_EQ(file.Write("late", 4, put), 0);  // DOS applies the time at the close
  // A stamp that is no date is refused and changes nothing.
  const plat::DateTimeFields noDates[] = {
      {1997, 13, 1, 10, 0, 0}, {1997, 0, 1, 10, 0, 0},  {1997, 4, 0, 10, 0, 0},  {1997, 4, 31, 10, 0, 0},
      {2023, 2, 29, 10, 0, 0}, {1997, 3, 1, 24, 0, 0},  {1997, 3, 1, 10, 60, 0}, {1997, 3, 1, 10, 0, 60},
  };
  for (const plat::DateTimeFields& f : noDates) {
    const std::uint32_t stamp = plat::PackDosTime(f);
    EXPECT_FALSE(plat::HostTimeFromDos(stamp).has_value()) << std::hex << stamp;
    EXPECT_EQ(file.SetTime(stamp), plat::kInvalidData) << std::hex << stamp;
  }
  ASSERT_EQ(file.Close(), 0);
  ASSERT_EQ(Dos().Open("C:\\DATED.TXT", kRead, file), 0);
  std::uint32_t time = 0;
  ASSERT_EQ(file.GetTime(time), 0);
  EXPECT_EQ(time, march1997);
  for (const plat::DateTimeFields edge : {plat::DateTimeFields{2024, 2, 29, 23, 59, 59}, {2107, 12, 31, 23, 59, 58}}) {
    const plat::DateTimeFields back =
        plat::UnpackDosTime(plat::DosTimeFromHost(plat::HostTimeFromDos(plat::PackDosTime(edge)).value()));
    EXPECT_EQ(back.second, 58);  // two-second steps
    EXPECT_EQ(back.day, edge.day);
  }
}

TEST(NameSpace, StampsAreReadAsLocalTimeAlsoWhereTheZoneChangesItsOffset) {
  // Every stamp of the weeks around both changes of a zone with summer time
  // (and of one with a half-hour offset) reads as mktime reads it, also the
  // hour that is missing and the one that comes twice.
  for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "ACST-9:30ACDT,M10.1.0,M4.1.0/3", "UTC0"}) {
    testing_support::ScopedEnv tz("TZ", zone);
    ::tzset();
    for (const int startMonth : {3, 4, 9, 10}) {  // the changes of both hemispheres
      for (int minutes = 0; minutes < 30 * 24 * 60; minutes += 10) {
        const int day = 1 + minutes / (24 * 60);
        const plat::DateTimeFields f{2027, static_cast<std::uint16_t>(startMonth), static_cast<std::uint16_t>(day),
                                     static_cast<std::uint16_t>(minutes / 60 % 24),
                                     static_cast<std::uint16_t>(minutes % 60), 0};
        struct tm local {};
        local.tm_isdst = -1;
        char text[32];
        std::snprintf(text, sizeof text, "2027-%02d-%02d %02d:%02d", f.month, f.day, f.hour, f.minute);
        std::istringstream(text) >> std::get_time(&local, "%Y-%m-%d %H:%M");
        EXPECT_EQ(plat::HostTimeFromDos(plat::PackDosTime(f)), ::mktime(&local))
            << zone << " " << f.month << "/" << f.day << " " << f.hour << ":" << f.minute;
      }
    }
  }
  ::tzset();
}

TEST(NameSpace, AccentedHostNamesShowInEachCodePage) {
  DosTree tree;
  tree.Write("caf\xC3\xA9.txt", "utf8");  // café.txt on the host
  tree.Write("\xE4\xB8\xAD.txt", "");     // a name neither page can show
  plat::FindState search;
  ASSERT_EQ(Dos().FindFirst("C:\\*.TXT", plat::kAttrNormal, search), 0);
  EXPECT_EQ(search.found.name, "caf\x82.txt");
  EXPECT_EQ(Dos().FindNext(search), plat::kNoMoreFiles);
  ASSERT_EQ(Win32().FindFirst("C:\\*.TXT", plat::kAttrNormal, search), 0);
  EXPECT_EQ(search.found.name, "caf\xE9.txt");
  EXPECT_EQ(ReadAll("C:\\CAF\x90.TXT"), "utf8");  // É in 850: found case-insensitively

  plat::DosFile file;
  ASSERT_EQ(Win32().Create("C:\\\xC4rger.txt", kReadWrite, file), 0);  // Ärger.txt from the ANSI side
  file.Close();
  EXPECT_TRUE(tree.Exists("\xC3\x84rger.txt"));
  ASSERT_EQ(Dos().FindFirst("C:\\\x8E*", plat::kAttrNormal, search), 0);
  EXPECT_EQ(search.found.name, "\x8Erger.txt");
}

TEST(NameSpace, FindHonoursPatternsAndAttributeMasks) {
  DosTree tree;
  for (const char* name : {"A.MSG", "b.msg", "C.STA", "README", "LONGNAME.HTML"}) tree.Write(name, "");
  tree.Write(".HIDDEN.MSG", "");
  tree.MakeDir("GATES.MSG");
  auto names = [](const ShortString& pattern, std::uint8_t mask) {
    std::vector<std::string> found;
    plat::FindState search;
    for (int e = Dos().FindFirst(pattern, mask, search); e == 0; e = Dos().FindNext(search))
      found.push_back(search.found.name.str());
    std::sort(found.begin(), found.end());
    std::string joined;
    for (const auto& n : found) joined += (joined.empty() ? "" : " ") + n;
    return joined;
  };
  const std::uint8_t kFiles = plat::kAttrReadOnly | plat::kAttrArchive;
  EXPECT_EQ(names("C:\\*.MSG", kFiles), "A.MSG b.msg");
  EXPECT_EQ(names("C:\\*.msg", kFiles | plat::kAttrHidden | plat::kAttrDirectory), ".HIDDEN.MSG A.MSG GATES.MSG b.msg");
  EXPECT_EQ(names("C:\\*.*", kFiles), "A.MSG C.STA LONGNAME.HTML README b.msg");
  EXPECT_EQ(names("C:\\*.", kFiles), "README");
  EXPECT_EQ(names("C:\\?.MSG", kFiles), "A.MSG b.msg");
  EXPECT_EQ(names("C:\\*.HTM", kFiles), "");
  EXPECT_EQ(names("C:\\README.*", kFiles), "README");
  EXPECT_EQ(names("C:\\readme", kFiles), "README");

  plat::FindState search;
  EXPECT_EQ(Dos().FindFirst("C:\\*.XYZ", kFiles, search), plat::kFileNotFound);
  EXPECT_EQ(Dos().FindFirst("C:\\NODIR\\*.*", kFiles, search), plat::kPathNotFound);
}

TEST(NameSpace, NamesNoDosProgramCouldHoldAreInvisible) {
  DosTree tree;
  tree.Write("QEL3/VICTIM.TXT", "keep");
  tree.Write("QEL3/GATES/FILES/OK.TXT", "");
  // Each of these, joined to its directory by a caller, would name something else or nothing.
  const char* const hidden[] = {"X\\..\\..\\VICTIM.TXT", "A:B.TXT", "A*.TXT", "A?.TXT", "A\"B.TXT",
                                "A<B.TXT", "A>B.TXT", "A|B.TXT", "A\x01.TXT", "A\x1F.TXT"};
  for (const char* name : hidden) tree.Write(std::string("QEL3/GATES/FILES/") + name, "");
  plat::FindState search;
  ASSERT_EQ(Dos().FindFirst("C:\\QEL3\\GATES\\FILES\\*.TXT", 0, search), 0);
  EXPECT_EQ(search.found.name, "OK.TXT");
  EXPECT_EQ(Dos().FindNext(search), plat::kNoMoreFiles);
  // Nor does a lookup in another spelling hand one out; a program's own
  // spelling reaches the file it names and nothing else.
  for (const char* name : hidden) {
    const std::string spelled(name);
    if (spelled.find('\\') != std::string::npos) continue;  // no DOS path can spell it
    const ShortString directory("C:\\QEL3\\GATES\\FILES\\");
    EXPECT_FALSE(Dos().Exists(directory + std::string("a").append(spelled, 1))) << spelled;
    EXPECT_TRUE(Dos().Exists(directory + spelled)) << spelled;
  }
  EXPECT_EQ(tree.Read("QEL3/VICTIM.TXT"), "keep");
}

TEST(NameSpace, EntriesThatAreNeitherFilesNorDirectoriesAreInvisibleAndRefused) {
  DosTree tree;
  tree.Write("GATES/FILES/M.MSG", "message");
  ASSERT_EQ(::mkfifo(tree.Host("GATES/FILES/X.MSG").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/null", tree.Host("GATES/FILES/D.MSG").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = tree.Host("GATES/FILES/S.MSG");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  plat::FindState search;
  ASSERT_EQ(Dos().FindFirst("C:\\GATES\\FILES\\*.MSG", plat::kAttrAnyFile, search), 0);
  EXPECT_EQ(search.found.name, "M.MSG");
  EXPECT_EQ(Dos().FindNext(search), plat::kNoMoreFiles);
  // An open that waited for the other end of the FIFO would never return.
  ::alarm(10);
  for (const char* name : {"X.MSG", "x.msg", "D.MSG", "S.MSG"}) {
    const ShortString path = ShortString("C:\\GATES\\FILES\\") + name;
    plat::DosFile file;
    EXPECT_EQ(Dos().Open(path, kRead, file), plat::kAccessDenied) << name;
    EXPECT_EQ(Dos().Open(path, kReadWrite, file), plat::kAccessDenied) << name;
    EXPECT_EQ(Dos().Create(path, kReadWrite, file), plat::kAccessDenied) << name;
    EXPECT_EQ(Dos().Delete(path), plat::kAccessDenied) << name;
    EXPECT_EQ(Dos().FindFirst(path, plat::kAttrAnyFile, search), plat::kFileNotFound) << name;
    EXPECT_FALSE(Dos().Exists(path)) << name;
  }
  ::alarm(0);
  ::close(sock);
  struct stat st {};
  ASSERT_EQ(::stat(tree.Host("GATES/FILES/X.MSG").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(NameSpace, WildcardsFollowTheWin32FindRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},
      {"*.MSG", "m0000001.msg", true},
      {"*.MSG", "M.MSG.OLD", false},
      {"*.", "README", true},
      {"*.", "A.MSG", false},
      {"README.*", "README", true},
      {"?.MSG", "A.MSG", true},
      {"?.MSG", "AB.MSG", false},
      // A "?" at a dot or at the end of the name matches nothing there, and never the dot.
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"A??.TXT", "A.TXT", true},
      {"A?B", "A.B", false},
      {"M???????.MSG", "M1.MSG", true},
      {"M???????.???", "M1.A", true},
      {"A.?", "A.", true},
      {"A*B?.TXT", "AXB.TXT", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::MatchesWildcard(plat::CodePage::kOem850, c.pattern, c.name), c.matches)
        << c.pattern << " " << c.name;
}

TEST(NameSpace, NestedSearchesKeepTheirOwnState) {
  DosTree tree;
  for (const char* name : {"1.MSG", "2.MSG", "3.MSG", "X.FLG"}) tree.Write(name, "");
  plat::FindState outer;
  int count = 0;
  for (int e = Dos().FindFirst("C:\\*.MSG", 0, outer); e == 0; e = Dos().FindNext(outer)) {
    plat::FindState inner;
    EXPECT_EQ(Dos().FindFirst("C:\\*.FLG", 0, inner), 0);
    ++count;
  }
  EXPECT_EQ(count, 3);
}

TEST(NameSpace, EntriesRemovedDuringASearchArePassedOver) {
  DosTree tree;
  tree.Write("1.MSG", "");
  tree.Write("2.MSG", "");
  plat::FindState search;
  ASSERT_EQ(Dos().FindFirst("C:\\*.MSG", 0, search), 0);
  const std::string other = search.found.name == "1.MSG" ? "2.MSG" : "1.MSG";
  ASSERT_EQ(Dos().Delete(ShortString("C:\\") + other), 0);
  EXPECT_EQ(Dos().FindNext(search), plat::kNoMoreFiles);
}

TEST(NameSpace, ASearchFindsEveryEntryThatStaysOnceWhileTheDirectoryChanges) {
  // The sorter's walk of its store: for each message found, files of the
  // same directory are made and deleted.
  DosTree tree;
  constexpr int kMessages = 3000;
  for (int i = 0; i < kMessages; ++i) tree.Write("FILES/M" + std::to_string(i) + ".MSG", "");
  std::vector<int> seen(kMessages, 0);
  plat::FindState search;
  plat::DosFile file;
  for (int e = Dos().FindFirst("C:\\FILES\\*.MSG", 0, search); e == 0; e = Dos().FindNext(search)) {
    const std::string name = search.found.name.str();
    if (name.starts_with("N")) continue;  // made during the search: found or not
    const int number = std::stoi(name.substr(1));
    ++seen[number];
    const std::string stem = "C:\\FILES\\" + name.substr(0, name.size() - 4);
    ASSERT_EQ(Dos().Create(stem + ".PAS", kReadWrite, file), 0);
    file.Close();
    ASSERT_EQ(Dos().Create("C:\\FILES\\N" + std::to_string(number) + ".MSG", kReadWrite, file), 0);
    file.Close();
    ASSERT_EQ(Dos().Delete(stem + ".PAS"), 0);
  }
  for (int i = 0; i < kMessages; ++i) EXPECT_EQ(seen[i], 1) << "M" << i << ".MSG";
}

TEST(NameSpace, ANameCreatedByAnotherProcessIsFoundAtOnce) {
  DosTree tree;
  tree.MakeDir("GATES");
  plat::DosFile file;
  for (int round = 0; round < 200; ++round) {
    // Misses fill this process's view of the directory ...
    EXPECT_EQ(Dos().Open("C:\\GATES\\NOTHERE.IDX", kRead, file), plat::kFileNotFound);
    const std::string name = std::string("m").append(std::to_string(round)).append(".idx");
    const pid_t child = ::fork();
    if (child == 0) {  // ... then another process creates a name in lower case
      const int fd = ::open(tree.Host("GATES/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
      ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    const ShortString dosName = ShortString("C:\\GATES\\M") + std::to_string(round) + ".IDX";
    ASSERT_EQ(Dos().Open(dosName, kRead, file), 0) << "round " << round;
    file.Close();
    ::unlink(tree.Host("GATES/" + name).c_str());
    EXPECT_EQ(Dos().Open(dosName, kRead, file), plat::kFileNotFound) << "round " << round;
  }
}

TEST(NameSpace, ANameIsFoundAtOnceAlsoWhenADirectoryOnItsPathIsReplaced) {
  // Misses answered by the directory's cached names alone must see that the
  // path now leads to another directory, wherever along it the change lies.
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*replace)(const std::string& root);  // leaves GATES/FILES/m.idx under root
  } cases[] = {
      {"the directory removed and made again",
       [](const std::string& root) {
         fs::remove_all(root + "/GATES/FILES");
         fs::create_directories(root + "/GATES/FILES");
       }},
      {"the directory renamed away and another renamed into its place",
       [](const std::string& root) {
         fs::create_directories(root + "/NEW");
         fs::rename(root + "/GATES/FILES", root + "/OLD");
         fs::rename(root + "/NEW", root + "/GATES/FILES");
       }},
      {"a directory above it replaced",
       [](const std::string& root) {
         fs::rename(root + "/GATES", root + "/OLD");
         fs::create_directories(root + "/GATES/FILES");
       }},
      {"the drive's own directory replaced",
       [](const std::string& root) {
         fs::rename(root, root + ".old");
         fs::create_directories(root + "/GATES/FILES");
       }},
      {"a link on the path pointed elsewhere",
       [](const std::string& root) {
         fs::create_directories(root + "/B/FILES");
         fs::remove(root + "/GATES");
         fs::create_directory_symlink(root + "/B", root + "/GATES");
       }},
  };
  for (const Case& c : cases) {
    DosTree tree;
    if (std::string_view(c.what).find("link") != std::string_view::npos) {
      tree.MakeDir("A/FILES");
      fs::create_directory_symlink(tree.Host("A"), tree.Host("GATES"));
    } else {
      tree.MakeDir("GATES/FILES");
    }
    plat::DosFile file;
    for (int miss = 0; miss < 2; ++miss)  // the second miss is answered by the cache
      ASSERT_EQ(Dos().Open("C:\\GATES\\FILES\\M.IDX", kRead, file), plat::kFileNotFound) << c.what;
    const pid_t child = ::fork();
    if (child == 0) {
      c.replace(tree.root());
      const int fd = ::open((tree.root() + "/GATES/FILES/m.idx").c_str(), O_CREAT | O_WRONLY, 0644);
      ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(status, 0) << c.what;
    EXPECT_EQ(Dos().Open("C:\\GATES\\FILES\\M.IDX", kRead, file), plat::kOk) << c.what;
    file.Close();
    std::error_code ec;
    fs::remove_all(tree.root() + ".old", ec);
  }
}

namespace {

// Runs a step in a child process, as another program would, and waits for it.
void InAnotherProcess(const std::function<void()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    step();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(status, 0);
}

void MakeHostFile(const std::string& path) { ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644)); }

}  // namespace

TEST(NameSpace, ALookupMomentFindsWhatWasMadeBeforeItAndWhatFollowsFindsTheRest) {
  DosTree tree;
  tree.MakeDir("G1");
  tree.MakeDir("G2");
  for (const char* dir : {"C:\\G1\\M.IDX", "C:\\G2\\M.IDX"})  // both directories' names are kept
    ASSERT_FALSE(Dos().Exists(dir));
  InAnotherProcess([&] { MakeHostFile(tree.Host("G2/m.idx")); });
  {
    const plat::LookupMoment oneLook;
    EXPECT_FALSE(Dos().Exists("C:\\G1\\M.IDX"));
    EXPECT_TRUE(Dos().Exists("C:\\G2\\M.IDX"));  // made before the moment
    InAnotherProcess([&] { MakeHostFile(tree.Host("G1/m.idx")); });
  }
  EXPECT_TRUE(Dos().Exists("C:\\G1\\M.IDX"));  // made during it, found by the next look
}

TEST(NameSpace, ADirectorysKeptSpellingFollowsANewDriveMapAndTheCodePage) {
  // The host spelling of a directory is kept for the next name in it; a new
  // map must not send that name to the old drive's directory, which is
  // still there.
  DosTree first;
  first.Write("GATES/M.IDX", "");
  ASSERT_TRUE(Dos().Exists("C:\\GATES\\M.IDX"));
  DosTree second;
  second.Write("GATES/N.IDX", "");
  EXPECT_FALSE(Dos().Exists("C:\\GATES\\M.IDX"));
  EXPECT_TRUE(Dos().Exists("C:\\GATES\\N.IDX"));
  // Nor does a directory's kept spelling carry over to the other code page,
  // where the same bytes stand for other characters: 0x90 is U+00C9 in 850,
  // a control character in 1252.
  second.Write("\u00C9/F.TXT", "");
  EXPECT_TRUE(Dos().Exists("C:\\\x90\\F.TXT"));
  EXPECT_FALSE(Win32().Exists("C:\\\x90\\F.TXT"));
}

TEST(NameSpace, ANameTheCacheHeldInTheSpellingAskedForIsToldAtOnceWhenAnotherProcessChangesIt) {
  // A hit in the very spelling asked for is answered before the change
  // events are read: what another process did to the name meanwhile must
  // still be what the look tells.
  struct Case {
    const char* what;
    const char* hostNameAfter;  // nullptr: none
  } cases[] = {{"deleted", nullptr}, {"deleted and made again in lower case", "m.sta"}};
  for (const Case& c : cases) {
    DosTree tree;
    tree.MakeDir("FILES");
    MakeHostFile(tree.Host("FILES/M.STA"));
    ASSERT_FALSE(Dos().Exists("C:\\FILES\\N.STA"));  // the directory's names are kept from here on
    ASSERT_TRUE(Dos().Exists("C:\\FILES\\M.STA"));
    InAnotherProcess([&] {
      ::unlink(tree.Host("FILES/M.STA").c_str());
      if (c.hostNameAfter != nullptr) MakeHostFile(tree.Host(std::string("FILES/") + c.hostNameAfter));
    });
    EXPECT_EQ(Dos().Exists("C:\\FILES\\M.STA"), c.hostNameAfter != nullptr) << c.what;
    plat::DosFile file;
    EXPECT_EQ(Dos().Open("C:\\FILES\\M.STA", kRead, file), c.hostNameAfter != nullptr ? 0 : plat::kFileNotFound)
        << c.what;
    file.Close();
  }
}

TEST(NameSpace, ADirectoryTooLargeToKeepWholeStillFindsEveryNameAtOnce) {
  // More names spelled as their fold than the cache keeps: the store of a
  // hundred thousand messages. A few in lower case are kept all the same.
  DosTree tree;
  tree.MakeDir("FILES");
  for (int i = 0; i < 70000; ++i) MakeHostFile(tree.Host("FILES/M" + std::to_string(i) + ".MSG"));
  MakeHostFile(tree.Host("FILES/q1.msg"));
  for (int round = 0; round < 2; ++round) {  // the first fills the cache, the second asks it
    EXPECT_TRUE(Dos().Exists("C:\\FILES\\M69999.MSG"));
    EXPECT_TRUE(Dos().Exists("C:\\FILES\\m7.msg"));
    EXPECT_TRUE(Dos().Exists("C:\\FILES\\Q1.MSG"));
    EXPECT_FALSE(Dos().Exists("C:\\FILES\\M70000.MSG"));
  }
  InAnotherProcess([&] {
    MakeHostFile(tree.Host("FILES/M70000.MSG"));
    MakeHostFile(tree.Host("FILES/q2.msg"));
    ::unlink(tree.Host("FILES/M7.MSG").c_str());
  });
  EXPECT_TRUE(Dos().Exists("C:\\FILES\\m70000.msg"));
  EXPECT_TRUE(Dos().Exists("C:\\FILES\\Q2.MSG"));
  EXPECT_FALSE(Dos().Exists("C:\\FILES\\M7.MSG"));
}

TEST(NameSpace, RenameNeverReplacesNorCrossesDrivesAndMayChangeLetterCase) {
  DosTree tree("D=%ROOT%/D");  // D: lies on C:'s host file system
  tree.MakeDir("D");
  tree.Write("MOVE.TXT", "move");
  EXPECT_EQ(Dos().Rename("C:\\MOVE.TXT", "D:\\MOVE.TXT"), plat::kNotSameDevice);
  EXPECT_EQ(Dos().Rename("C:\\MOVE.TXT", "C:\\D\\MOVE.TXT"), plat::kOk);  // the same place through C:
  EXPECT_EQ(Dos().Rename("D:\\MOVE.TXT", "C:\\MOVE.TXT"), plat::kNotSameDevice);
  EXPECT_EQ(tree.Read("D/MOVE.TXT"), "move");

  tree.Write("M.$$$", "new");
  tree.Write("M.MSG", "old");
  EXPECT_EQ(Dos().Rename("C:\\M.$$$", "C:\\M.MSG"), plat::kAccessDenied);
  ASSERT_EQ(Dos().Delete("C:\\M.MSG"), 0);
  ASSERT_EQ(Dos().Rename("C:\\M.$$$", "C:\\M.MSG"), 0);
  EXPECT_EQ(tree.Read("M.MSG"), "new");
  ASSERT_EQ(Dos().Rename("C:\\M.MSG", "C:\\m.msg"), 0);
  EXPECT_TRUE(tree.Exists("m.msg"));
}

TEST(NameSpace, DirectoriesAndFreeSpace) {
  DosTree tree;
  EXPECT_EQ(Dos().MakeDirectory("C:\\VIRUSCAN"), 0);
  EXPECT_EQ(Dos().MakeDirectory("C:\\viruscan"), plat::kAccessDenied);  // exists already
  EXPECT_EQ(Dos().MakeDirectory("C:\\A\\B"), plat::kPathNotFound);
  tree.Write("VIRUSCAN/X", "");
  EXPECT_EQ(Dos().RemoveDirectory("C:\\VIRUSCAN"), plat::kAccessDenied);  // not empty
  ASSERT_EQ(Dos().Delete("C:\\VIRUSCAN\\X"), 0);
  EXPECT_EQ(Dos().RemoveDirectory("C:\\VIRUSCAN"), 0);
  std::int64_t free = 0;
  ASSERT_EQ(Dos().DiskFree('C', free), 0);
  EXPECT_GT(free, 0);
}

TEST(NameSpace, AHeldCurrentDirectoryIsAskedForOnceAndFollowsTheLayersChanges) {
  DosTree tree;
  tree.Write("A/X.TXT", "");
  tree.Write("B/Y.TXT", "");
  static int asked;
  plat::ScopedHostCall counting(&plat::HostCalls::getcwd, +[](char* buffer, std::size_t size) -> char* {
    ++asked;
    return plat::RealHost().getcwd(buffer, size);
  });
  ASSERT_EQ(Dos().ChangeDirectory("C:\\A"), 0);
  {
    const plat::CurrentDirectoryHeld held;
    asked = 0;
    EXPECT_TRUE(Dos().Exists("X.TXT"));
    EXPECT_TRUE(Dos().Exists("..\\B\\Y.TXT"));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(Dos().ChangeDirectory("..\\B"), 0);
    EXPECT_TRUE(Dos().Exists("Y.TXT"));
    EXPECT_FALSE(Dos().Exists("X.TXT"));
  }
  // Without a hold, a change the layer did not make is seen at once.
  std::filesystem::current_path(tree.Host("A"));
  EXPECT_TRUE(Dos().Exists("X.TXT"));
  EXPECT_FALSE(Dos().Exists("Y.TXT"));
}
