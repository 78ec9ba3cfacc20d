// Carrying a v2.2x installation over, over small old trees: what the new
// tree gets, QEL3.INI line by line, where the gate directories go (and
// where they must not), and the stored passwords.
#include "installer/upgrade.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/gemevar.h"
#include "common/group_record.h"
#include "installer/installation_run.h"
#include "installer/step_state.h"
#include "platform/host_calls_posix.h"
#include "platform/io_error.h"
#include "tests/installer/installer_fixture.h"

using installer_test::BoxTexts;
using installer_test::GroupRecords;
using installer_test::InstallerTest;
using installer_test::kOlderDate;
using installer_test::RecordingUi;
namespace fs = std::filesystem;

namespace {

// Ends the last line with CR LF too, so Lines({"a", ""}) is "a\r\n\r\n": an empty entry stands for
// a blank line. The INI comparisons are byte for byte, so a missing line end in the result fails
// them.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The directories below the tree, relative to it.
std::set<std::string> Directories(const std::string& root) {
  // A set, so that the order in which the host lists its directories does not matter when two of
  // them are compared. The root itself is not in it.
  std::set<std::string> directories;
  // The iterator does not descend into links to directories, but is_directory() follows them: such
  // a link is listed under its own name and what lies behind it is not.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    if (entry.is_directory()) directories.insert(fs::relative(entry.path(), root).string());
  return directories;
}

// Fixture for the upgrade tests. Its helpers are const because what they change is the files of
// the test tree and the installer's global records, not the fixture itself.
class Upgrade : public InstallerTest {
 protected:
  // An old installation in C:\<old>: its first group " No group".
  void PutOldInstallation(const std::string& old, const std::string& qelIni) const {
    // The older date lets a test tell a file carried over with its time stamp from one written
    // anew. GROUP.DB gets two records, so that a test sees the first renamed and the second left
    // alone.
    PutOnTarget(old + "/GATES/GROUP.DB", GroupRecords({" No group", "Sales"}), kOlderDate);
    tree.Write(old + "/QEL.INI", qelIni);
  }
  // The run's start of an upgrade: the target's GATES\FILES, the old
  // directory in canonical form.
  void CarryOver(const char* old) const {
    // PrepareTargetTree() takes no arguments and works from these globals, so all three must be
    // set before the call. The old directory has to come with its drive and backslashes, as in
    // C:\QEL22.
    InstallDir = "C:\\QEL3";
    Step1Rec.OldDir = old;
    Step1Rec.Upgrade = true;
    PrepareTargetTree();
  }
};

}  // namespace

TEST(EncodePassword, ThreeBytesGiveFourCharactersAndNothingFillsTheLastGroup) {
  // Worked example: "a" is 0x61, bits 011000 01. The first six give 24, Y; the other two, filled
  // up with zeros, give 16, Q. Hence YQ, with no = signs after it. The zero byte needs its
  // explicit length, since a plain literal would end before it, and the last case reaches the top
  // of the alphabet, with / for 63.
  struct Case {
    std::string password;
    std::string stored;
  } cases[] = {
      {"", ""},
      {"a", "YQ"},
      {"ab", "YWI"},
      {"abc", "YWJj"},
      {"secret!", "c2VjcmV0IQ"},
      {std::string("\0", 1), "AA"},
      {"\xff\xfe\xfd", "//79"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodePassword(c.password).str(), c.stored) << c.password;
  // 255 bytes are 85 groups and would need 340 characters, but the result holds 255 at most, so it
  // is cut off. "xxx" encodes as eHh4; position 250 is the third character of a group, which makes
  // the last five h4eHh. The cut falls inside a group, as 255 is 63 groups and three characters.
  const ShortString longest = EncodePassword(std::string(255, 'x'));
  EXPECT_EQ(longest.size(), 255u);
  EXPECT_EQ(longest.substr(250), "h4eHh");
}

TEST_F(Upgrade, AWholeRunCarriesTheOldTreeOverAndEndsWithTheNewContact) {
  // The old file mixes what must change with look-alikes that must not: a PW in a section other
  // than the administrator's, a Dir on another drive, and a Dir that names a file. Keys and
  // section names come in varying case and with spaces around them.
  PutOldInstallation("QEL22", Lines({
                                  "; QEL v2.2 configuration, Z\x81rich",
                                  "[General]",
                                  "QELADMIN=postmaster@example.com",
                                  "",
                                  "[administrator]",
                                  "Name=Admin",
                                  "  pw=abc",
                                  "[ccMail]",
                                  "Dir=c:\\qel22\\gates\\ccmail",
                                  "PW=not an administrator's",
                                  "[MHS]",
                                  "DIR = C:\\QEL22\\GATES\\M H S\\",
                                  "[Mail]",
                                  "Dir=D:\\MAIL",
                                  "[Root]",
                                  "Dir=C:\\QEL22\\GATES",
                                  "[RegInfo]",
                                  "Company=Old Ltd",
                                  "Contact=Old Contact",
                                  "",
                                  "[Odd]",
                                  "Dir=C:\\QEL22\\GATES\\GROUP.DB",
                              }));
  // The first record here has an empty name, and the file must arrive byte for byte: the renaming
  // of a first record is for GROUP.DB alone.
  PutOnTarget("QEL22/GATES/PRIV.DB", GroupRecords({"", "a mailbox"}), kOlderDate);
  PutOnTarget("QEL22/GATES/PRIV.INT", std::string(256, 'i'), kOlderDate);
  PutOnTarget("QEL22/GATES/QEL.ADR", "addresses", kOlderDate);
  PutOnTarget("QEL22/GATES/CCMAIL/DIR_SYNC.TXT", "directory synchronisation", kOlderDate);
  PutOnTarget("QEL22/GATES/CCMAIL/PO.MAP", "post offices", kOlderDate);
  // SYSTEMS lies in the old root, not below GATES. Its first line becomes the Systems= entry, and
  // uucp2 must not show up.
  tree.Write("QEL22/SYSTEMS", "uucp1 host\r\nuucp2\r\n");
  for (int n = 2; n <= 7; ++n) PutOnMedium("ALL/DISK." + std::to_string(n), "label");
  PutOnMedium("ALL/QELSORT.EXE", "sorter");
  StartFrom("D:\\ALL");
  RecordingUi ui;
  // Plays the user's part: the contact is stored first, then the directory page is answered with
  // the upgrade chosen. The old directory is typed in lower case and must still lead to the QEL22
  // tree.
  ui.wizard = [] {
    StoreSiteContact({"New Ltd", "Ann Smith", "", "", "ann@example.com"});
    return ValidateDirectoryPage({"C:\\QEL3", true, "c:\\qel22"});
  };

  // An ASSERT, since the checks after it mean nothing unless the run went through to its end.
  ASSERT_EQ(RunInstallation(ui), RunEnd::kCompleted);
  // The first box comes from [Odd]: its Dir becomes C:\QEL3\GATES\GROUP.DB, which is a file, so no
  // IN can be made below it. The failure is reported and the run still completes.
  EXPECT_EQ(BoxTexts(boxes),
            (std::vector<std::string>{"I/O error #3: C:\\QEL3\\GATES\\GROUP.DB\\IN could not be created.",
                                      "Installation: The installation has now been completed!"}));
  // The u umlaut goes from 0x81 in the DOS code page to 0xFC in the Windows one. One blank line
  // parts the sections, whatever the old file had. "  pw=abc" is written as PW= with the encoded
  // password, and "M H S\" loses its spaces and its last backslash. The old [RegInfo] goes
  // completely; the new one stands at the end, with Tel= and Fax= kept although they are empty.
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), Lines({
                                            "; QEL v2.2 configuration, Z\xfcrich",
                                            "",
                                            "[General]",
                                            "QELADMIN=postmaster@example.com",
                                            "",
                                            "[administrator]",
                                            "Name=Admin",
                                            "PW=YWJj",
                                            "FirstRun=ON",
                                            "",
                                            "[ccMail]",
                                            "Dir=C:\\QEL3\\GATES\\CCMAIL",
                                            "PW=not an administrator's",
                                            "",
                                            "[MHS]",
                                            "Dir=C:\\QEL3\\GATES\\MHS",
                                            "",
                                            "[Mail]",
                                            "Dir=D:\\MAIL",
                                            "",
                                            "[Root]",
                                            "Dir=C:\\QEL3\\GATES",
                                            "",
                                            "[Odd]",
                                            "Dir=C:\\QEL3\\GATES\\GROUP.DB",
                                            "",
                                            "[UUCP]",
                                            "Systems=uucp1 host",
                                            "",
                                            "[RegInfo]",
                                            "Email=ann@example.com",
                                            "Company=New Ltd",
                                            "Contact=Ann Smith",
                                            "Tel=",
                                            "Fax=",
                                        }));
  // The databases and the address file, dated as they were; the first group renamed.
  EXPECT_EQ(tree.Read("QEL3/GATES/GROUP.DB"), GroupRecords({" Default Group", "Sales"}));
  EXPECT_EQ(tree.Read("QEL3/GATES/PRIV.DB"), tree.Read("QEL22/GATES/PRIV.DB"));
  EXPECT_EQ(tree.Read("QEL3/GATES/PRIV.INT"), std::string(256, 'i'));
  // The old tree has no PRIV.QEL, so none may appear: an optional file that is absent is passed
  // over without an error box.
  EXPECT_FALSE(tree.Exists("QEL3/GATES/PRIV.QEL"));
  // The address file changes its place, from GATES itself to GATES\MSMAIL, and keeps its date on
  // the way.
  EXPECT_EQ(tree.Read("QEL3/GATES/MSMAIL/QEL.ADR"), "addresses");
  EXPECT_EQ(StampOf("QEL3/GATES/MSMAIL/QEL.ADR"), kOlderDate);
  EXPECT_EQ(StampOf("QEL3/GATES/PRIV.DB"), kOlderDate);
  // The gate directories, with what the old ones brought.
  for (const char* made :
       {"GATES/CCMAIL/IN", "GATES/CCMAIL/OUT", "GATES/MHS/IN", "GATES/MHS/OUT", "GATES/IN", "GATES/OUT"})
    EXPECT_TRUE(fs::is_directory(tree.Host(std::string("QEL3/") + made))) << made;
  EXPECT_EQ(tree.Read("QEL3/GATES/CCMAIL/DIR_SYNC.TXT"), "directory synchronisation");
  EXPECT_EQ(tree.Read("QEL3/GATES/CCMAIL/PO.MAP"), "post offices");
  EXPECT_EQ(StampOf("QEL3/GATES/CCMAIL/PO.MAP"), kOlderDate);
  EXPECT_EQ(tree.Read("QEL3/QELSORT.EXE"), "sorter");
  // The old tree is only read.
  EXPECT_EQ(tree.Read("QEL22/GATES/GROUP.DB"), GroupRecords({" No group", "Sales"}));
}

TEST_F(Upgrade, ADirLineIsMovedOnlyWhenItsDirectoryStaysInTheNewGatesDirectory) {
  // The cases pin down how a path is judged. GATES must be a whole name directly below the old
  // directory, so neither GATESOLD nor the GATES in front of QEL22 counts. Spaces and doubled
  // backslashes are dropped; a part that is ".", ".." or holds a drive leaves the line alone, as
  // does the name of 235 characters. A Dir that is GATES itself gets IN and OUT directly.
  struct Case {
    const char* old;
    std::string line;
    std::string becomes;  // empty: the line stays as it is
    std::vector<std::string> made;
  } cases[] = {
      {"C:\\QEL22",
       "Dir=c:\\qel22\\gates\\ccmail",
       "Dir=C:\\QEL3\\GATES\\CCMAIL",
       {"CCMAIL", "CCMAIL/IN", "CCMAIL/OUT"}},
      {"C:\\QEL22",
       "Dir = C:\\QEL22\\GATES\\\\CC MAIL\\\\",
       "Dir=C:\\QEL3\\GATES\\CCMAIL",
       {"CCMAIL", "CCMAIL/IN", "CCMAIL/OUT"}},
      {"C:\\QEL22", "Dir=C:\\QEL22\\GATES", "Dir=C:\\QEL3\\GATES", {"IN", "OUT"}},
      {"C:\\GATES\\QEL22",
       "Dir=C:\\GATES\\QEL22\\GATES\\NOTES",
       "Dir=C:\\QEL3\\GATES\\NOTES",
       {"NOTES", "NOTES/IN", "NOTES/OUT"}},
      {"C:\\QEL22", "Dir=D:\\MAIL", "", {}},
      {"C:\\QEL22", "Dir=C:\\QEL22\\GATESOLD\\CCMAIL", "", {}},
      {"C:\\QEL22", "Dir=C:\\QEL22\\GATES\\..\\..\\WINDOWS", "", {}},
      {"C:\\QEL22", "Dir=C:\\QEL22\\GATES\\CCMAIL\\..\\..\\..\\ETC", "", {}},
      {"C:\\QEL22", "Dir=C:\\QEL22\\GATES\\.\\CCMAIL", "", {}},
      {"C:\\QEL22", "Dir=C:\\QEL22\\GATES\\D:\\MAIL", "", {}},
      {"C:\\QEL22", "Dir=C:\\QEL22\\GATES\\" + std::string(235, 'L'), "", {}},
  };
  for (const Case& c : cases) {
    // The previous case's new tree must go first, or its directories would already be in the
    // "before" set and not be counted as made.
    fs::remove_all(tree.Host("QEL3"));
    // Skips "C:\" and turns the backslashes round: C:\GATES\QEL22 becomes GATES/QEL22, the form
    // the tree helpers take.
    std::string old = c.old + 3;
    std::replace(old.begin(), old.end(), '\\', '/');
    PutOldInstallation(old, Lines({"[Gate]", c.line}));
    // Taken over the whole drive after the old tree is in place and before the upgrade. A
    // directory made outside QEL3, such as ETC at the root, therefore shows up in the difference.
    const std::set<std::string> before = Directories(tree.root());
    CarryOver(c.old);
    const std::string ini = tree.Read("QEL3/QEL3.INI");
    // A line that is not moved keeps its exact spelling. The old file has no [Administrator]
    // section, so one is added at the end to hold FirstRun=ON.
    EXPECT_EQ(ini, Lines({"[Gate]", c.becomes.empty() ? c.line : c.becomes, "", "[Administrator]", "FirstRun=ON"}))
        << c.line;
    std::set<std::string> made;
    for (const std::string& directory : Directories(tree.root()))
      if (!before.contains(directory)) made.insert(directory);
    // These three are made whatever the Dir line says; a refused line must add nothing to them.
    std::set<std::string> expected = {"QEL3", "QEL3/GATES", "QEL3/GATES/FILES"};
    for (const std::string& directory : c.made) expected.insert("QEL3/GATES/" + directory);
    EXPECT_EQ(made, expected) << c.line;
    // For C:\GATES\QEL22 the empty GATES directory stays behind. That does no harm, as the next
    // pass lists the directories afresh.
    fs::remove_all(tree.Host(old));
  }
  // Leaving a line alone is silent: none of the cases may have raised an error box.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Upgrade, WhatTheOldTreeLacksOrTheDiskCannotTakeEndsTheRunWithItsCode) {
  // PRIV.DB of two records, the only file of its size: the disk fills up as it
  // is moved inside the kernel, and as it is written when it is not.
  static constexpr std::size_t kPrivDbSize = 2 * GroupRecord::kSize;
  struct Case {
    const char* what;
    bool qelIni;
    std::string groupBytes;
    bool diskFills;
    int code;
  } cases[] = {
      {"no QEL.INI", false, GroupRecords({" No group"}), false, 2},
      {"a GROUP.DB shorter than one record", true, "short", false, 100},
      {"a disk that fills up while PRIV.DB is copied", true, GroupRecords({" No group"}), true, 101},
  };
  // Both trees are removed at the start of a pass, so a PRIV.DB found at its end was put there by
  // this case and not by the one before.
  for (const Case& c : cases) {
    fs::remove_all(tree.Host("QEL22"));
    fs::remove_all(tree.Host("QEL3"));
    PutOnTarget("QEL22/GATES/GROUP.DB", c.groupBytes, kOlderDate);
    PutOnTarget("QEL22/GATES/PRIV.DB", GroupRecords({"", "a mailbox"}), kOlderDate);
    if (c.qelIni) tree.Write("QEL22/QEL.INI", "[Administrator]\r\n");
    // Empty unless the case needs them. They are declared inside the loop and in front of the try
    // block, so they are in force during CarryOver() and gone before the next pass.
    std::optional<plat::ScopedHostCall<decltype(plat::HostCalls::copy_file_range)>> fullForMoves;
    std::optional<plat::ScopedHostCall<decltype(plat::HostCalls::write)>> fullForWrites;
    if (c.diskFills) {
      fullForMoves.emplace(&plat::HostCalls::copy_file_range,
                           +[](int in, off_t* inOffset, int out, off_t* outOffset, std::size_t n,
                               unsigned flags) -> ssize_t {
                             // This call is handed descriptors and no names, so the file is
                             // recognised by the size of its source. Everything else goes on to
                             // the real host call.
                             struct stat st {};
                             if (::fstat(in, &st) == 0 && static_cast<std::size_t>(st.st_size) == kPrivDbSize)
                               return errno = ENOSPC, -1;
                             return plat::RealHost().copy_file_range(in, inOffset, out, outOffset, n, flags);
                           });
      // Here the length of the write is the mark, which relies on PRIV.DB being written in a
      // single call. If the copying were changed to smaller pieces, this condition would have to
      // follow.
      fullForWrites.emplace(&plat::HostCalls::write, +[](int fd, const void* buffer, std::size_t n) -> ssize_t {
        if (n == kPrivDbSize) return errno = ENOSPC, -1;
        return plat::RealHost().write(fd, buffer, n);
      });
    }
    // The check after the catch expects PRIV.DB in the new tree for the first two cases: it is
    // copied before a missing QEL.INI or a short GROUP.DB ends the run. Changing that order in the
    // upgrade breaks this test.
    try {
      CarryOver("C:\\QEL22");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const plat::RuntimeIoError& error) {
      EXPECT_EQ(error.code(), c.code) << c.what;
    }
    // A database cut short is not left behind.
    EXPECT_EQ(tree.Exists("QEL3/GATES/PRIV.DB"), !c.diskFills) << c.what;
  }
}

TEST_F(Upgrade, NothingThatLeadsOutOfTheOldTreeIsCarriedIn) {
  PutOldInstallation("QEL22", Lines({"[ccMail]", "Dir=C:\\QEL22\\GATES\\CCMAIL", "[UUCP]"}));
  tree.Write("ELSEWHERE/SHADOW", "root:secret");
  tree.Write("ELSEWHERE/SYSTEMS", "a system of someone else's");
  PutOnTarget("QEL22/BACKUP/PRIV.QEL", std::string(256, 'q'), kOlderDate);
  // The first argument is what the link points to, the second where it is put. Nothing may exist
  // at the second yet, or create_symlink() throws.
  const auto link = [&](const char* to, const char* at) { fs::create_symlink(tree.Host(to), tree.Host(at)); };
  link("ELSEWHERE/SHADOW", "QEL22/GATES/PRIV.DB");
  link("ELSEWHERE/SHADOW", "QEL22/GATES/QEL.ADR");
  link("ELSEWHERE", "QEL22/GATES/CCMAIL");  // a gate directory that is a link out: PO.MAP lies elsewhere
  tree.Write("ELSEWHERE/PO.MAP", "post offices of someone else's");
  link("ELSEWHERE/SYSTEMS", "QEL22/SYSTEMS");
  link("QEL22/BACKUP/PRIV.QEL", "QEL22/GATES/PRIV.QEL");  // a link that stays inside is followed

  // Must return normally: links that lead out are passed over one by one, and the rest of the tree
  // is still carried over.
  CarryOver("C:\\QEL22");
  EXPECT_EQ(tree.Read("QEL3/GATES/GROUP.DB"), GroupRecords({" Default Group", "Sales"}));
  EXPECT_EQ(tree.Read("QEL3/GATES/PRIV.QEL"), std::string(256, 'q'));
  for (const char* left : {"QEL3/GATES/PRIV.DB", "QEL3/GATES/MSMAIL/QEL.ADR", "QEL3/GATES/CCMAIL/PO.MAP"})
    EXPECT_FALSE(tree.Exists(left)) << left;
  // No Systems= from a SYSTEMS elsewhere.
  EXPECT_EQ(tree.Read("QEL3/QEL3.INI"), Lines({"[ccMail]", "Dir=C:\\QEL3\\GATES\\CCMAIL", "", "[UUCP]", "",
                                               "[Administrator]", "FirstRun=ON"}));

  // Its configuration is what the new one is made of: one elsewhere ends the run.
  fs::remove_all(tree.Host("QEL3"));
  // The real file has to make way before a link can take its name.
  fs::remove(tree.Host("QEL22/QEL.INI"));
  link("ELSEWHERE/SHADOW", "QEL22/QEL.INI");
  try {
    CarryOver("C:\\QEL22");
    ADD_FAILURE() << "no error";
  } catch (const plat::RuntimeIoError& error) {
    EXPECT_EQ(error.code(), 5);
    // The place names the old file as the user knows it, with its DOS path, and not the target of
    // the link.
    EXPECT_EQ(error.place(), "Reset(C:\\QEL22\\QEL.INI)");
  }
  // The new configuration must not even be begun when the old one is refused.
  EXPECT_FALSE(tree.Exists("QEL3/QEL3.INI"));
}
