/*
 * Pins down how the INI functions find, add, change and delete lines, mostly by comparing whole
 * file contents. IniTree makes a directory and points InstallDir at it, so that an empty file
 * argument reaches C:\QEL3\QEL3.INI. For calls that change the file, ExpectEdits takes a table of
 * cases: it writes the text before, runs the edit, compares the text after, and looks for message
 * boxes and leftover temporary files. Lookups and error cases have their own tests, in which the
 * scripted boxes must exist before the call whose box is examined.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/gemevar.h"
#include "platform/file_services.h"
#include "tests/support/dos_tree.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"

using testing_support::DosTree;
using testing_support::ManualClock;
using testing_support::ScriptedMessageBoxes;

namespace {

// A gateway tree whose default INI file is C:\QEL3\QEL3.INI.
class IniTree {
 public:
  // InstallDir is a global, and the destructor empties it again. Two of these trees must therefore
  // not be alive at once: the first to go would take the default file away from the other.
  IniTree() {
    tree.MakeDir("QEL3");
    InstallDir = "C:\\QEL3";
  }
  ~IniTree() { InstallDir.clear(); }
  void Ini(const std::string& bytes) const { tree.Write("QEL3/QEL3.INI", bytes); }
  std::string Ini() const { return tree.Read("QEL3/QEL3.INI"); }
  // Looks in the root as well as beside the INI file, because the temporary file may be created in
  // either directory.
  bool TemporaryLeft() const { return tree.Exists("QELINI.$$$") || tree.Exists("QEL3/QELINI.$$$"); }

  DosTree tree;
};

// One row of an edit table. The edit is a callable, so that building the table touches no file; it
// runs later, once the row's own tree is in place.
struct EditCase {
  const char* what;
  std::string before;
  std::function<void()> edit;  // on the default INI file
  std::string after;
};

// Each case gets a new tree, so no row depends on the result of an earlier one. An edit that shows
// a box fails even if the bytes come out right.
void ExpectEdits(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    IniTree ini;
    ini.Ini(c.before);
    ScriptedMessageBoxes boxes;
    c.edit();
    EXPECT_EQ(ini.Ini(), c.after) << c.what;
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    EXPECT_FALSE(ini.TemporaryLeft()) << c.what;
  }
}

// The lambda copies the pointers, not the characters, so the arguments must outlive the table.
// String literals do.
std::function<void()> Write(const char* section, const char* key, const char* value) {
  return [=] { WriteIniString(section, key, value, ""); };
}

}  // namespace

TEST(WriteIniString, SetsInsertsOrAppendsByteForByte) {
  const std::string longLine = "Path=" + std::string(10'000, 'v');
  // Both lines have the same key and the same length of 70,002 characters before their line end,
  // and differ from the first character of the value on. Neighbouring lines that are equal would
  // be merged, so both must survive here.
  const std::string twoLongLines =
      "[A]\r\nx=" + std::string(70'000, 'a') + "\r\nx=" + std::string(70'000, 'b') + "\r\n";
  // Larger than the read-ahead, with lines ended each way and of lengths
  // that put their ends on every byte of a block.
  std::string big = "[Big]\r\n", bigAfter = big;
  // The number in the key keeps neighbouring lines different; equal ones would be merged and
  // bigAfter would no longer match.
  for (int i = 0; big.size() < 300'000; ++i) {
    // Appended piece by piece: GCC 12 at -O3 takes "K" + a temporary for an overlapping copy.
    std::string line = "K";
    line.append(std::to_string(i)).append("=").append(static_cast<std::size_t>(i % 97), 'v');
    // The line end rotates with i: K0= ends in CRLF, K1=v in LF, K2=vv in a lone CR, and K3=vvv in
    // CRLF again. As 97 and 3 share no factor, each value length from 0 to 96 meets each kind of
    // end within 291 lines.
    big += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    bigAfter += line + "\r\n";
  }
  // A write also tidies the text outside the section it changes. In the merge case "a = 1" and
  // "A=1" count as equal, so the first spelling stays and the second line goes, while the two N=1
  // lines inside [Launch] both stay. An empty line ends the section for a write, although
  // ReadIniString reads on past it.
  ExpectEdits({
      {"a file larger than the read-ahead is copied line by line", big, Write("Launch", "x", "1"),
       bigAfter + "\r\n[Launch]\r\nx=1\r\n"},
      {"the value after the first = is replaced, the key stays as written", "[Launch]\r\n Wait Int = 7\r\n",
       Write("Launch", "WAITINT", "9"), "[Launch]\r\n Wait Int =9\r\n"},
      {"a value keeps its blanks", "[Launch]\r\nx=1\r\n", Write("Launch", "x", "  two  words "),
       "[Launch]\r\nx=  two  words \r\n"},
      {"keys behind an empty line are outside: the new key goes before it", "[Launch]\r\n\r\nA=1\r\n",
       Write("Launch", "B", "2"), "[Launch]\r\nB=2\r\n\r\nA=1\r\n"},
      {"a header that ends the section gets an empty line before it", "[Launch]\r\nx=1\r\n[B]\r\nb=1\r\n",
       Write("Launch", "y", "2"), "[Launch]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nb=1\r\n"},
      {"a file ending with the header", "[Other]\r\nx=1\r\n\r\n[Launch]\r\n", Write("Launch", "B", "2"),
       "[Other]\r\nx=1\r\n\r\n[Launch]\r\nB=2\r\n"},
      {"a missing section is appended after an empty line", "[A]\r\na=1\r\n", Write("Launch", "x", "1"),
       "[A]\r\na=1\r\n\r\n[Launch]\r\nx=1\r\n"},
      {"no second empty line before an appended section", "[A]\r\na=1\r\n\r\n", Write("Launch", "x", "1"),
       "[A]\r\na=1\r\n\r\n[Launch]\r\nx=1\r\n"},
      {"an empty file", "", Write("Launch", "x", "1"), "[Launch]\r\nx=1\r\n"},
      {"empty lines at the top vanish, runs of them shrink to one",
       "\r\n \r\nTop=1\r\n[A]\r\na=1\r\n\r\n\r\n[Launch]\r\nx=1\r\n", Write("Launch", "x", "2"),
       "Top=1\r\n\r\n[A]\r\na=1\r\n\r\n[Launch]\r\nx=2\r\n"},
      {"equal neighbouring lines merge outside the section, with an empty line before each header",
       "[Launch]\r\nx=1\r\n\r\n[A]\r\na = 1\r\nA=1\r\n[B]\r\n", Write("Launch", "x", "2"),
       "[Launch]\r\nx=2\r\n\r\n[A]\r\na = 1\r\n\r\n[B]\r\n"},
      {"inside the section every line is copied", "[Launch]\r\nN=1\r\nN=1\r\n", Write("Launch", "y", "v"),
       "[Launch]\r\nN=1\r\nN=1\r\ny=v\r\n"},
      {"a repeated header merges without an empty line", "[A]\r\n[A]\r\nx=1\r\n", Write("B", "y", "1"),
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=1\r\n"},
      {"lines ending in LF, or not ended, come out as CRLF lines", "[Launch]\nx=1\nz=3", Write("Launch", "x", "2"),
       "[Launch]\r\nx=2\r\nz=3\r\n"},
      {"a long line is copied whole", "[A]\r\n" + longLine + "\r\n", Write("B", "y", "1"),
       "[A]\r\n" + longLine + "\r\n\r\n[B]\r\ny=1\r\n"},
      {"two long lines in a row, each across the end of a read-ahead, are compared as they stand", twoLongLines,
       Write("B", "y", "1"), twoLongLines + "\r\n[B]\r\ny=1\r\n"},
      {"the empty section is the top of the file", "a=1\r\nb=2\r\n\r\n[A]\r\n", Write("", "c", "3"),
       "a=1\r\nb=2\r\nc=3\r\n\r\n[A]\r\n"},
      {"a key line without = gets one", "[Launch]\r\nWaitInt\r\n", Write("Launch", "Wait Int", "5"),
       "[Launch]\r\nWaitInt=5\r\n"},
      {"the section and key are matched in canonical form and created as given", "[ l a u n c h ]\r\n",
       Write("Launch", "Wait Int", "5"), "[ l a u n c h ]\r\nWait Int=5\r\n"},
  });
}

TEST(WriteIniString, CreatesAMissingFileWithTheSectionAndKeyOnly) {
  IniTree ini;
  // The empty file name selects the default INI file. As nothing stands before the new header, no
  // empty line is put there.
  WriteIniString("Launch", "AutoLaunch", "1", "");
  EXPECT_EQ(ini.Ini(), "[Launch]\r\nAutoLaunch=1\r\n");
  WriteIniString("Module", "Dir", "C:\\QEL3", "C:\\QEL3\\QELCC.INI");
  EXPECT_EQ(ini.tree.Read("QEL3/QELCC.INI"), "[Module]\r\nDir=C:\\QEL3\r\n");
  EXPECT_FALSE(ini.TemporaryLeft());
}

TEST(WriteIniString, ReportsAFileItCannotReach) {
  IniTree ini;
  ini.Ini("[Launch]\r\n");
  {
    // Denied for longer than the probe's ten seconds: the write's own box, cut at 46 characters.
    plat::DosFile holder;
    // The holder must stay open across the write, since its deny-all sharing is what makes the
    // write fail.
    ASSERT_EQ(plat::Win32().Open("C:\\QEL3\\QEL3.INI", plat::OpenMode(plat::Access::kRead, plat::Sharing::kDenyAll),
                                 holder),
              0);
    // The manual clock lets the ten seconds of retrying pass without a real wait.
    ManualClock clock(2026, 12, 21, 10, 0, 0);
    ScriptedMessageBoxes boxes;
    IniName = "QELSMTP2.INI";  // the box names IniName, whatever file was written
    WriteIniString("Launch", "x", "1", "C:\\QEL3\\QEL3.INI");
    IniName = "QEL3.INI";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "\"File access denied!\r\nCan not open QELSMTP2.IN");
    EXPECT_EQ(boxes.boxes[0].caption, "I/O Error #5");
    EXPECT_EQ(boxes.boxes[0].style, plat::MB_OK | plat::MB_ICONHAND);
  }
  // The denied write has left the old content as it was.
  EXPECT_EQ(ini.Ini(), "[Launch]\r\n");
  ScriptedMessageBoxes boxes;
  WriteIniString("Launch", "x", "1", "C:\\NODIR\\QEL3.INI");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // With the directory itself missing, the box names the directory and not the file. Captions are
  // compared exactly, so the small "error" here and the capital one in the denied case are both
  // expected.
  EXPECT_EQ(boxes.boxes[0].text, "C:\\NODIR could not be found!");
  EXPECT_EQ(boxes.boxes[0].caption, "I/O error #3");
}

// Section and key are compared without blanks and case, but the value is taken as it stands after
// the first =, so " Wait Int = 7" gives " 7" with its blank. A value made of blanks alone reads as
// empty.
TEST(ReadIniString, FindsTheFirstKeyOfTheFirstSection) {
  struct Case {
    const char* what;
    const char* file;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"blanks and case do not matter", "[launch]\r\n Wait Int = 7\r\n", "Launch", "WAITINT", " 7"},
      {"blanks only read as nothing", "[Launch]\r\nx=   \r\n", "Launch", "x", ""},
      {"leading blanks of a value stay", "[Launch]\r\nx=  x\r\n", "Launch", "x", "  x"},
      {"only the first = separates", "[Launch]\r\nCmd=a=b\r\n", "Launch", "cmd", "a=b"},
      {"empty lines do not end the section", "[Launch]\r\n\r\nA=1\r\n", "Launch", "A", "1"},
      {"the next header does", "[Launch]\r\n[B]\r\nA=1\r\n", "Launch", "A", ""},
      {"only the first matching header counts", "[A]\r\nx=1\r\n[A]\r\ny=2\r\n", "A", "y", ""},
      {"a header begins with [", " [Launch]\r\nA=1\r\n", "Launch", "A", ""},
      {"a line without = has no value", "[Launch]\r\nWaitInt\r\n", "Launch", "WaitInt", ""},
      {"a missing section", "[A]\r\nx=1\r\n", "B", "x", ""},
      {"the empty section is the top of the file", "a=1\r\nb=2\r\n[A]\r\nc=3\r\n", "", "b", "2"},
      {"lines ending in LF", "[A]\nx=1\ny=2", "A", "y", "2"},
  };
  for (const Case& c : cases) {
    IniTree ini;
    ini.Ini(c.file);
    // The preset shows that a key or section that is not found empties the value. A missing file,
    // by contrast, leaves it untouched.
    ShortString value = "preset";
    ReadIniString(c.section, c.key, "", value);
    EXPECT_EQ(value, c.value) << c.what;
  }
}

// Unlike WriteIniString, this adds a line even when the key is already there. A header that ends
// one section is also tested as the start of the next, so [Launch] directly followed by [Launch]
// gets the key twice. An empty line or a header ends the section, but a line of blanks does not.
TEST(AppendIniKey, AddsALineAtTheEndOfEveryHeaderOfTheSection) {
  auto append = [](const char* section) { return [=] { AppendIniKey(section, "NotChecked", "B", ""); }; };
  ExpectEdits({
      {"before the empty line that ends it", "[Launch]\r\nNotChecked=A\r\n\r\n[B]\r\n", append("Launch"),
       "[Launch]\r\nNotChecked=A\r\nNotChecked=B\r\n\r\n[B]\r\n"},
      {"at the end of the file, followed by an empty line", "[Launch]\r\nNotChecked=A\r\n", append("Launch"),
       "[Launch]\r\nNotChecked=A\r\nNotChecked=B\r\n\r\n"},
      {"every header of the section", "[Launch]\r\na=1\r\n[Launch]\r\n", append("Launch"),
       "[Launch]\r\na=1\r\nNotChecked=B\r\n[Launch]\r\nNotChecked=B\r\n\r\n"},
      {"a line of blanks is not completely empty", "[Launch]\r\na=1\r\n  \r\nb=2\r\n[X]\r\n", append("Launch"),
       "[Launch]\r\na=1\r\n  \r\nb=2\r\nNotChecked=B\r\n[X]\r\n"},
      {"a missing section is appended as WriteIniString does", "[A]\r\n", append("Launch"),
       "[A]\r\n\r\n[Launch]\r\nNotChecked=B\r\n"},
  });
}

// The key matches as a prefix: removing Terminate also drops TerminateX=1. Callers must pass a key
// that begins no other key they want to keep. Empty lines do not end the section here, so the
// second NotChecked line goes too, although it follows one.
TEST(DeleteIniKey, DropsTheKeysLinesInTheSectionOnly) {
  auto remove = [](const char* key) { return [=] { DeleteIniKey("Launch", key, ""); }; };
  ExpectEdits({
      {"every line of the key, past empty lines, and no other section's",
       "[Launch]\r\nNotChecked=A\r\n\r\nnot checked = B\r\nOther=1\r\n[Other]\r\nNotChecked=C\r\n",
       remove("NotChecked"), "[Launch]\r\n\r\nOther=1\r\n[Other]\r\nNotChecked=C\r\n"},
      {"the key is a prefix", "[Launch]\r\nTerminate=1\r\nTerminateX=1\r\nWait=2\r\n", remove("Terminate"),
       "[Launch]\r\nWait=2\r\n"},
      {"a later header of the section is treated alike", "[Launch]\r\nN=1\r\n[X]\r\nN=3\r\n[Launch]\r\nN=2\r\n",
       remove("N"), "[Launch]\r\n[X]\r\nN=3\r\n[Launch]\r\n"},
      {"the header that ends the section is not examined again", "[Launch]\r\nN=1\r\n[Launch]\r\nN=2\r\n",
       remove("N"), "[Launch]\r\n[Launch]\r\nN=2\r\n"},
  });
}

// A trailing * makes the name a prefix; without it the whole name must match, so "a" removes [A]
// but leaves [AB]. Deletion stops at the first empty line, which is why B=2 outlives its header
// and ends up at the top of the file.
TEST(DeleteIniSection, DropsTheSectionUpToItsFirstEmptyLine) {
  auto remove = [](const char* section) { return [=] { DeleteIniSection(section, ""); }; };
  ExpectEdits({
      {"every section of a prefix, each up to its empty line, which stays",
       "[Network:Sales]\r\nA=1\r\n\r\nB=2\r\n[NETWORK:X]\r\nC=1\r\n[Other]\r\nD=1\r\n", remove("Network:*"),
       "\r\nB=2\r\n[Other]\r\nD=1\r\n"},
      {"one section by name", "[A]\r\na=1\r\n[B]\r\nb=1\r\n[AB]\r\nab=1\r\n", remove("a"),
       "[B]\r\nb=1\r\n[AB]\r\nab=1\r\n"},
      {"a missing section changes nothing", "[A]\r\na=1\r\n", remove("B"), "[A]\r\na=1\r\n"},
  });
}

// The section comes back in upper case, not as the file spells it. MailBoxes is no match for
// MailBox, but MailBox{1} is, so the search passes [A] and answers NOTES. An empty result means
// the key was not found.
TEST(FindKeySection, NamesTheSectionOfTheFirstOccurrence) {
  IniTree ini;
  ini.Ini("[A]\r\nMailBoxes=1\r\n[Notes]\r\nMailBox{1}=X\r\n[Later]\r\nMailBox=2\r\n");
  EXPECT_EQ(FindKeySection("MailBox", ""), "NOTES");
  EXPECT_EQ(FindKeySection("mail boxes", ""), "A");
  EXPECT_EQ(FindKeySection("Missing", ""), "");
}

// Case is ignored here but blanks count, unlike the matching in WriteIniString. For Network:* the
// first, second and fourth headers match, which gives 3: "[ Network:Sales]" fails on its leading
// blank, while the blank after the bracket of "[network:y] " does no harm. The [Launch] within a
// value is not counted.
TEST(CountIniSections, CountsHeadersOfTheDefaultFileWithTheirBlanks) {
  IniTree ini;
  ini.Ini("[Network:Sales]\r\n[NETWORK:X]\r\n[ Network:Sales]\r\n[network:y] \r\n[Launch]\r\nx=[Launch]\r\n");
  EXPECT_EQ(CountIniSections("Network:*"), 3);
  EXPECT_EQ(CountIniSections("Network:Sales"), 1);
  EXPECT_EQ(CountIniSections("launch"), 1);
  EXPECT_EQ(CountIniSections("Launch "), 0);
}

// WriteIniString is not in this table because it creates a missing file. The lookups must also
// give their neutral answer: an empty name, a count of 0, or the caller's value unchanged.
TEST(IniEngine, AMissingFileIsReportedAndNotCreated) {
  IniTree ini;
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"ReadIniString",
       [] {
         ShortString value = "kept";
         ReadIniString("Launch", "x", "", value);
         EXPECT_EQ(value, "kept");
       }},
      {"AppendIniKey", [] { AppendIniKey("Launch", "x", "1", ""); }},
      {"DeleteIniKey", [] { DeleteIniKey("Launch", "x", ""); }},
      {"DeleteIniSection", [] { DeleteIniSection("Launch", ""); }},
      {"FindKeySection", [] { EXPECT_EQ(FindKeySection("x", ""), ""); }},
      {"CountIniSections", [] { EXPECT_EQ(CountIniSections("Launch"), 0); }},
  };
  // One tree serves the whole table, since no call may create the file. The boxes are made anew
  // for each case, so that exactly one box can be expected from each call.
  for (const Case& c : cases) {
    ScriptedMessageBoxes boxes;
    c.call();
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes[0].text, "C:\\QEL3\\QEL3.INI could not be found!") << c.what;
    EXPECT_EQ(boxes.boxes[0].caption, "I/O error #2") << c.what;
    EXPECT_FALSE(ini.tree.Exists("QEL3/QEL3.INI")) << c.what;
  }
}
