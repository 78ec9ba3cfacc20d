// Virus scanning as the built sorters do it, with the test's stand-in
// scanner: which attachments are scanned, what an infected one leaves
// behind, and that nothing a message holds reaches a shell or a place
// outside VIRUSCAN.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sorter/scan_tree.h"

using sorter_testing::Build;
using sorter_testing::CrLf;
using sorter_testing::kBothBuilds;
using sorter_testing::kProbeScanner;
using sorter_testing::kVirusText;
using sorter_testing::ProbeLine;
using sorter_testing::ProgramName;
using sorter_testing::ScanTree;
using Lines = std::vector<std::string>;
using Records = std::vector<std::int16_t>;

namespace {

// Failure messages carry the build's program name, since the loops run the same case for both
// builds.
std::string What(Build build, const std::string& text) { return std::string(ProgramName(build)) + ": " + text; }

Lines Join(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// The lines that end a message that lost an attachment.
Lines WithWarning(const Lines& lines) {
  Lines warned = lines;
  for (const std::string& text : kVirusText) warned.push_back("900 " + text);
  return warned;
}

// Builds the whole text of the notice, so a comparison also catches an extra or missing line. The
// list holds each file name followed by its mark, and the mark ends in a space, the last one too.
// A message without a 301 or 101 line gives an empty subject or sender.
std::string Alert(const std::string& subject, const std::string& sender, const std::string& list) {
  return CrLf({"101 postmaster@local", "201 postmaster@local", "241 postmaster@local",
               "301 QEL Virus Alert: " + subject, "900 Message from: " + sender, "900 Possible file(s): " + list});
}

// Files that only a scan in progress has.
void ExpectNoScanLeftOver(const ScanTree& tree, const std::string& what) {
  // Holds after a finished scan, whatever its result: the copy is gone from VIRUSCAN, and no flag
  // file, work file or scanner report remains in the tree.
  EXPECT_EQ(tree.ViruscanFiles(), Lines{}) << what;
  for (const std::string& f : tree.Files()) {
    EXPECT_FALSE(f.ends_with(".FLG") || f.ends_with(".$$$") || f == "VIRUS.RPT") << what << ": " << f;
  }
}

}  // namespace

// Scanning takes both conditions at once: a parameter that ends in a dot, for all messages or a
// named one, and a scanner to run. With one of them missing, the infected file stays in the store
// and VIRUSCAN is not even created.
TEST(VirusScan, TheParameterAndAConfiguredScannerSwitchScanningOn) {
  struct Case {
    std::vector<std::string> arguments;
    bool virusBat;
    bool scanned;
  } cases[] = {
      {{"*"}, true, false},
      {{"*."}, false, false},
      {{"*."}, true, true},
      {{"M0000001"}, true, false},
      {{"M0000001."}, true, true},
  };
  for (Build build : kBothBuilds) {
    for (const Case& c : cases) {
      ScanTree tree;
      if (c.virusBat) tree.WriteScanner(kProbeScanner);
      // The recipient stands before the attachment, so its index record is 1 whether or not the
      // 802 line is scanned, and one expected value serves all cases.
      tree.WriteMessage("M0000001.", {"201 bob@example.com", "801 bad.exe", "802 M0000001.001", "900 text"}, 1);
      tree.Write("GATES/FILES/M0000001.001", "INFECTED");
      const auto run = tree.Sort(build, c.arguments);
      const std::string what = What(build, c.arguments[0] + (c.virusBat ? " with VIRUS.BAT" : " and no scanner"));
      EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
      // The probe deletes what is marked INFECTED, so the stored file's absence shows that a scan
      // took place and that its result was acted on.
      EXPECT_EQ(tree.Exists("GATES/FILES/M0000001.001"), !c.scanned) << what;
      EXPECT_EQ(tree.Exists("VIRUSCAN"), c.scanned) << what;
      EXPECT_EQ(tree.ScanLog().empty(), !c.scanned) << what;
      EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), Records{1}) << what;
    }
  }
}

// One message holds the kinds of attachment that are treated differently: an envelope, a clean
// file and two infected ones, with a recipient on either side of them. The infected 801 and 802
// lines must go as pairs, while the lines around them keep their order and the warning follows at
// the end.
TEST(VirusScan, InfectedAttachmentsLeaveTheMessageAndTheAdministratorIsAlerted) {
  const Lines head = {"101 alice@example.com", "201 bob@example.com", "801 ENVELOPE.TXT", "802 M0000001.ENV",
                      "801 notes.txt",         "802 M0000001.001"};
  const Lines infected = {"801 C:\\OUT\\bad.exe", "802 M0000001.002", "801 report.doc", "802 M0000001.003"};
  const Lines tail = {"201 carol@local", "301 Figures", "900 See the attachments.", "900 Bye."};
  for (Build build : kBothBuilds) {
    ScanTree tree;
    tree.WriteScanner(kProbeScanner);
    // The third argument is the number of deliveries outstanding. Bob and Carol make two, and
    // losing attachments must not change that number.
    tree.WriteMessage("M0000001.", Join(Join(head, infected), tail), 2);
    tree.Write("GATES/FILES/M0000001.ENV", "INFECTED, but an envelope is never scanned");
    tree.Write("GATES/FILES/M0000001.001", "clean");
    tree.Write("GATES/FILES/M0000001.002", "INFECTED");
    tree.Write("GATES/FILES/M0000001.003", "INFECTED");
    tree.WriteMessage("M0000002.", {"201 dave@example.com", "900 text"}, 1);  // the run goes on to it
    const auto run = tree.Sort(build);
    const std::string what = ProgramName(build);
    EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
    EXPECT_EQ(tree.Read("GATES/FILES/M0000001.MSG"), CrLf(WithWarning(Join(head, tail)))) << what;
    EXPECT_TRUE(tree.Exists("GATES/FILES/M0000001.ENV")) << what;
    EXPECT_TRUE(tree.Exists("GATES/FILES/M0000001.001")) << what;
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.002")) << what;
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.003")) << what;
    // The pass counts no 802 line it scanned: carol's line 11 is its eighth.
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), Records{2}) << what;
    // Three 802 lines were scanned, those of notes.txt, bad.exe and report.doc, so 11 - 3 = 8. The
    // envelope's 802 line is not scanned and still counts. Bob stands before all of them and keeps
    // 2.
    EXPECT_EQ(tree.Index("GATES/LOCAL/M0000001.IDX"), Records{8}) << what;
    EXPECT_EQ(tree.Outstanding("M0000001."), 2) << what;
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000002.IDX"), Records{1}) << what;
    // The Windows build adds /D for a copy the scanner deleted. The DOS build writes the bare
    // name, so there the mark is just the separating space.
    const std::string mark = build == Build::kWindows ? "/D " : " ";
    EXPECT_EQ(tree.Notice(), Alert("Figures", "alice@example.com", "bad.exe" + mark + "report.doc" + mark)) << what;
    // A notice's own name isn't known beforehand, so it is looked up. Records 2 and 3 are the 201
    // and 241 lines of the alert, both addressed to the postmaster.
    for (const std::string& notice : tree.NoticeBases())
      EXPECT_EQ(tree.Index("GATES/LOCAL/" + notice + "IDX"), (Records{2, 3})) << what;
    // The scanner runs once for each attachment, in message order. The clean notes.txt is among
    // them and the envelope is not.
    EXPECT_EQ(tree.ScanLog(), ProbeLine(tree, build, "notes.txt") + ProbeLine(tree, build, "bad.exe") +
                                  ProbeLine(tree, build, "report.doc"))
        << what;
    ExpectNoScanLeftOver(tree, what);
  }
}

// The sorter judges by the copy in VIRUSCAN and not by what the scanner says: an untouched copy is
// clean, while a deleted or restamped one counts as infected. The second case proves it with clean
// content, which is removed because the time stamp moved.
TEST(VirusScan, WhatTheScannerDidToTheCopyDecides) {
  // Changes the copy's time stamp without deleting it, then deletes the flag file it was given, so
  // that the sorter sees the scan as ended.
  const Lines touch = {"touch -d 2001-02-03T04:05:06 %~h1", "DEL %2"};
  struct Case {
    const char* what;
    Lines scanner;
    Lines message;
    const char* name;     // of the attachment
    const char* content;  // of its stored file M0000001.001
    bool virusText;       // VIRUS.TXT is there
    // With VIRUS.TXT the warning is added at the end. The message without any text first gets a
    // 999 line, so that the warning doesn't run into the header. Without VIRUS.TXT the
    // attachment's two lines still go, but no warning is added.
    Lines after;          // the message file afterwards
    const char* windowsMark;  // in the alert; null: no alert
  } cases[] = {
      {"a copy left as it was", kProbeScanner,
       {"201 bob@example.com", "801 a.txt", "802 M0000001.001", "301 s", "900 text"}, "a.txt", "clean", true,
       {"201 bob@example.com", "801 a.txt", "802 M0000001.001", "301 s", "900 text"}, nullptr},
      {"a copy with a new time stamp, in a message whose header ends at the end of the file", touch,
       {"101 al@example.com", "201 bob@example.com", "801 photo.jpg", "802 M0000001.001"}, "photo.jpg", "clean", true,
       WithWarning({"101 al@example.com", "201 bob@example.com", "999"}), "/T "},
      {"a deleted copy, and no VIRUS.TXT", kProbeScanner,
       {"101 al@example.com", "801 b.exe", "802 M0000001.001", "201 bob@example.com", "900 hi"}, "b.exe", "INFECTED",
       false,
       {"101 al@example.com", "201 bob@example.com", "900 hi"}, "/D "},
  };
  for (Build build : kBothBuilds) {
    for (const Case& c : cases) {
      ScanTree tree;
      tree.WriteScanner(c.scanner);
      if (!c.virusText) std::filesystem::remove(tree.Host("VIRUS.TXT"));
      tree.WriteMessage("M0000001.", c.message, 1);
      tree.Write("GATES/FILES/M0000001.001", c.content);
      const auto run = tree.Sort(build);
      const std::string what = What(build, c.what);
      EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
      EXPECT_EQ(tree.Read("GATES/FILES/M0000001.MSG"), CrLf(c.after)) << what;
      // A null mark stands for a clean result as a whole: the stored file stays and no notice is
      // written.
      EXPECT_EQ(tree.Exists("GATES/FILES/M0000001.001"), c.windowsMark == nullptr) << what;
      if (c.windowsMark == nullptr) {
        EXPECT_EQ(tree.Notice(), "0 notices") << what;
      } else {
        // /T stands for a changed time stamp and /D for a deleted copy. The DOS build makes no
        // such difference and gives a space for both.
        const std::string mark = build == Build::kWindows ? c.windowsMark : " ";
        EXPECT_EQ(tree.Notice(), Alert("", "al@example.com", c.name + mark))
            << what;
      }
      ExpectNoScanLeftOver(tree, what);
    }
  }
}

// The 801 value comes from the message and may hold anything. The part after the last backslash,
// slash or colon names the copy, so D:\dir/sub\file.txt becomes file.txt. Shell characters in it
// must arrive at the scanner as plain text of a single argument: had a shell run one of the touch
// commands, a file named pwned would appear in the tree.
TEST(VirusScan, NamesReachTheScannerAsWholeArgumentsAndTheCopyStaysInViruscan) {
  struct Case {
    // A view with a length, because one value has a NUL in its middle and a C string would end
    // there.
    std::string_view value;  // of the 801 line
    const char* copy;        // the copy's name in VIRUSCAN
    // The cases that leave this out use the plain name. The last case puts shell characters into
    // the message name itself, still eight characters before the dot.
    const char* base = "M0000001.";
  } cases[] = {
      {"x & touch pwned", "x & touch pwned"},
      {"$(touch pwned).txt", "$(touch pwned).txt"},
      {"`touch pwned`.txt", "`touch pwned`.txt"},
      {"a \"quoted\" name; touch pwned", "a \"quoted\" name; touch pwned"},
      {"weird\\\"name\" x", "\"name\" x"},
      {"50%2 off %1 | touch pwned", "50%2 off %1 | touch pwned"},
      {"..\\..\\escape.txt", "escape.txt"},
      {"D:\\dir/sub\\file.txt", "file.txt"},
      // No plain name: the copy takes its stored file's name.
      {"..", "M0000001.001"},
      {".", "M0000001.001"},
      {"", "M0000001.001"},
      {"C:", "M0000001.001"},
      {"dir\\", "M0000001.001"},
      {std::string_view("..\0.txt", 6), "M0000001.001"},  // DOS reads the name up to the NUL
      // The message's name reaches the scanner in the flag file's name.
      {"report.doc", "report.doc", "M& $(T)Z."},
  };
  for (Build build : kBothBuilds) {
    for (const Case& c : cases) {
      ScanTree tree;
      tree.WriteScanner(kProbeScanner);
      const std::string base = c.base;
      tree.WriteMessage(base, {"801 " + std::string(c.value), "802 M0000001.001", "201 bob@example.com"}, 1);
      tree.Write("GATES/FILES/M0000001.001", "clean");
      // Taken after the setup and before the run, so that the comparison below shows the run's own
      // files.
      const auto before = tree.Files();
      const auto run = tree.Sort(build);
      const std::string what = What(build, "801 " + std::string(c.value) + " in " + base);
      EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
      EXPECT_EQ(tree.ScanLog(), ProbeLine(tree, build, c.copy, base)) << what;
      EXPECT_EQ(tree.Index("GATES/SMTP/" + base + "IDX"), Records{2}) << what;  // the 802 line is not counted
      // Nothing else was made or changed anywhere in the tree.
      auto expected = before;
      // The clean attachment leaves two new files: the recipient's index and the log the probe
      // writes. The copy and the flag files must be gone again by then.
      expected.insert(expected.end(), {"GATES/SMTP/" + base + "IDX", "SCANS.LOG"});
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(tree.Files(), expected) << what;
      // Files in the tree are listed from the installation directory down. A copy named
      // ..\..\escape.txt, taken literally from VIRUSCAN, would land one level above that, so the
      // parent is counted separately and must hold a single entry.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.dos().root()),
                              std::filesystem::directory_iterator()),
                1)
          << what << ": something beside the installation directory";
    }
  }
}

// To find the 802 line the sorter has to read one line past the 801. Here that line is Bob's, and
// it must be neither skipped nor counted twice: his record is 2. With no stored file named, no
// scan starts and the message stays byte for byte the same.
TEST(VirusScan, AnAttachmentLineWithoutItsFileLineStaysAndTheNextLineIsRoutedAsUsual) {
  const Lines message = {"801 a.txt", "201 bob@example.com", "301 s", "900 text"};
  for (Build build : kBothBuilds) {
    ScanTree tree;
    tree.WriteScanner(kProbeScanner);
    tree.WriteMessage("M0000001.", message, 1);
    const auto run = tree.Sort(build);
    EXPECT_EQ(run.status, 0) << ProgramName(build) << "\n" << run.output;
    EXPECT_EQ(tree.ScanLog(), "") << ProgramName(build);
    EXPECT_EQ(tree.Read("GATES/FILES/M0000001.MSG"), CrLf(message)) << ProgramName(build);
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), Records{2}) << ProgramName(build);
  }
}

// The two builds read message bytes in different code pages, so different bytes must lead to the
// same copy name, é in UTF-8 in the probe's log. The alert repeats the byte as it stood in the
// message, since it is message text and not a file name.
TEST(VirusScan, AnAccentedAttachmentNameIsConvertedLikeEveryFileName) {
  struct Case {
    Build build;
    const char* value;
  } cases[] = {
      {Build::kWindows, "caf\xE9.doc"},  // ANSI E9 is é
      {Build::kDos, "caf\x82.doc"},      // OEM 82 is é
  };
  for (const Case& c : cases) {
    ScanTree tree;
    tree.WriteScanner(kProbeScanner);
    tree.WriteMessage("M0000001.", {"801 " + std::string(c.value), "802 M0000001.001", "201 bob@example.com"}, 1);
    tree.Write("GATES/FILES/M0000001.001", "INFECTED");
    const auto run = tree.Sort(c.build);
    EXPECT_EQ(run.status, 0) << ProgramName(c.build) << "\n" << run.output;
    EXPECT_EQ(tree.ScanLog(), ProbeLine(tree, c.build, "caf\xC3\xA9.doc")) << ProgramName(c.build);
    const std::string mark = c.build == Build::kWindows ? "/D " : " ";
    EXPECT_EQ(tree.Notice(), Alert("", "", std::string(c.value) + mark)) << ProgramName(c.build);
  }
}

// An 802 value must name a file directly in the store. The values try to leave it by going up, by
// drive, by root and with forward slashes, and the empty one names no file at all.
TEST(VirusScan, AnAttachmentFileOutsideTheStoreIsNeitherCopiedNorScanned) {
  for (const char* value : {"..\\..\\QEL3.INI", "C:\\QEL3\\QEL3.INI", "\\QEL3\\QEL3.INI", "../../QEL3.INI", ""}) {
    for (Build build : kBothBuilds) {
      ScanTree tree;
      tree.WriteScanner(kProbeScanner);
      // Marks the INI file as infected, so that the probe would delete its copy if it were ever
      // scanned, and the result would show in the checks below.
      tree.Write("QEL3.INI", tree.Read("QEL3.INI") + "INFECTED=1\r\n");
      const Lines message = {"801 secret.txt", "802 " + std::string(value), "201 bob@example.com", "900 text"};
      tree.WriteMessage("M0000001.", message, 1);
      const std::string ini = tree.Read("QEL3.INI");
      const auto run = tree.Sort(build);
      const std::string what = What(build, std::string("802 ") + value);
      // The run stops there, as for a stored file that is missing.
      EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
      // The DOS build logs to the console with a bare line feed, the Windows build to its log file
      // with CR LF.
      const std::string log = build == Build::kDos ? run.output : tree.Read("QELWSORT.LOG");
      const std::string line = std::string("> Attachment not in GATES\\FILES: ") + value;
      // The line end is part of the search, so the value must be logged in full with nothing after
      // it. For the empty value it is what makes the check mean anything.
      EXPECT_NE(log.find(line + (build == Build::kDos ? "\n" : "\r\n")), std::string::npos) << what << "\n" << log;
      EXPECT_EQ(tree.ScanLog(), "") << what;
      EXPECT_EQ(tree.ViruscanFiles(), Lines{}) << what;
      EXPECT_EQ(tree.Read("QEL3.INI"), ini) << what;
      EXPECT_EQ(tree.Read("GATES/FILES/M0000001.MSG"), CrLf(message)) << what;
      // The delivery is still outstanding and the message unchanged, so nothing is lost by
      // stopping.
      EXPECT_EQ(tree.Outstanding("M0000001."), 1) << what;
      EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.FLG")) << what;
    }
  }
}

// VIRUSCMD= alone is enough to switch scanning on in both builds, but they differ in what they
// then run. The DOS build looks for VIRUS.BAT, finds none, and since the copy stays untouched the
// attachment passes as clean.
TEST(VirusScan, WithVirusCmdAndNoVirusBatTheWindowsBuildRunsTheCommandAndTheDosBuildFindsNothing) {
  const Lines message = {"101 al@example.com", "201 bob@example.com", "801 b.exe", "802 M0000001.001", "900 hi"};
  for (Build build : kBothBuilds) {
    ScanTree tree;
    tree.Write("QEL3.INI", tree.Read("QEL3.INI") + "VIRUSCMD=scan_probe --report SCANS.LOG VIRUSCAN\r\n");
    tree.WriteMessage("M0000001.", message, 1);
    tree.Write("GATES/FILES/M0000001.001", "INFECTED");
    const auto run = tree.Sort(build);
    const std::string what = ProgramName(build);
    EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
    if (build == Build::kWindows) {
      // The command is run as the INI file gives it, with the directory as its argument. The log
      // therefore shows VIRUSCAN and no name of a copy or flag file, unlike the lines for
      // VIRUS.BAT.
      EXPECT_EQ(tree.ScanLog(), "scan [VIRUSCAN](exists)\n") << what;
      EXPECT_EQ(tree.Notice(), Alert("", "al@example.com", "b.exe/D ")) << what;
      EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.001")) << what;
    } else {
      // The command only switches scanning on; VIRUS.BAT is what would run.
      EXPECT_NE(run.output.find("Bad command or file name - VIRUS.BAT"), std::string::npos) << run.output;
      EXPECT_EQ(tree.ScanLog(), "") << what;
      EXPECT_EQ(tree.Read("GATES/FILES/M0000001.MSG"), CrLf(message)) << what;
      EXPECT_TRUE(tree.Exists("GATES/FILES/M0000001.001")) << what;
      EXPECT_EQ(tree.Notice(), "0 notices") << what;
    }
    ExpectNoScanLeftOver(tree, what);
  }
}

// A scanner that never starts cannot change the copy or report an end. The sorter must notice this
// and stop waiting, and the untouched copy then counts as clean. The stored file is marked
// INFECTED so that its survival shows that no probe ran.
TEST(VirusScan, AScannerThatCannotBeStartedLeavesTheAttachmentClean) {
  struct Case {
    const char* what;
    Build build;
    const char* virusCmd;  // null: VIRUS.BAT
    Lines environment;
  } cases[] = {
      {"VIRUSCMD= names no program", Build::kWindows, "NOSUCH.EXE --report", {}},
      {"no command interpreter for VIRUS.BAT", Build::kWindows, nullptr, {"COMSPEC=C:\\NOSUCH.EXE"}},
      {"no command interpreter for VIRUS.BAT", Build::kDos, nullptr, {"COMSPEC=C:\\NOSUCH.EXE"}},
  };
  const Lines message = {"201 bob@example.com", "801 b.exe", "802 M0000001.001", "900 hi"};
  for (const Case& c : cases) {
    ScanTree tree;
    // Exactly one way to scan is configured per case, so the failure comes from the missing
    // program or interpreter and not from a fallback to the other way.
    if (c.virusCmd == nullptr) tree.WriteScanner(kProbeScanner);
    else tree.Write("QEL3.INI", tree.Read("QEL3.INI") + "VIRUSCMD=" + c.virusCmd + "\r\n");
    tree.WriteMessage("M0000001.", message, 1);
    tree.Write("GATES/FILES/M0000001.001", "INFECTED");
    const auto run = tree.Sort(c.build, {"*."}, c.environment);
    const std::string what = What(c.build, c.what);
    EXPECT_EQ(run.status, 0) << what << " (124: it never stopped waiting)\n" << run.output;
    EXPECT_EQ(tree.Read("GATES/FILES/M0000001.MSG"), CrLf(message)) << what;
    EXPECT_TRUE(tree.Exists("GATES/FILES/M0000001.001")) << what;
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), Records{1}) << what;
    ExpectNoScanLeftOver(tree, what);
  }
}

// Flag files are how Windows sorters take turns at VIRUSCAN. The DOS build must scan at once
// despite a foreign flag file, and must leave that file alone, since it belongs to another scan.
TEST(VirusScan, TheDosBuildTakesNoTurns) {
  ScanTree tree;
  tree.WriteScanner(kProbeScanner);
  // Another scan's flag file, fresh: a Windows sorter would wait for it.
  tree.Write("GATES/FILES/OTHER000.FLG", "");
  tree.WriteMessage("M0000001.", {"201 bob@example.com", "801 a.txt", "802 M0000001.001"}, 1);
  tree.Write("GATES/FILES/M0000001.001", "clean");
  const auto run = tree.Sort(Build::kDos, {"*."}, {}, 1);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(tree.ScanLog(), ProbeLine(tree, Build::kDos, "a.txt"));  // its own flag file does not exist
  EXPECT_TRUE(tree.Exists("GATES/FILES/OTHER000.FLG"));
}

// If the old VIRUS.RPT were taken for the new scan's end, the sorter would look at the copy before
// the probe had deleted it and pass the infected file as clean. The removal of the stored file
// shows that it waited for the real end.
TEST(WindowsScan, AReportLeftByAnEarlierScanDoesNotEndTheWait) {
  ScanTree tree;
  // The scanner takes three seconds, longer than the sorter's first look.
  tree.Write("QEL3.INI", tree.Read("QEL3.INI") + "VIRUSCMD=scan_probe --hold 3000 --report SCANS.LOG VIRUSCAN\r\n");
  tree.Write("VIRUS.RPT", "an earlier scan's");
  tree.WriteMessage("M0000001.", {"201 bob@example.com", "801 b.exe", "802 M0000001.001", "900 hi"}, 1);
  tree.Write("GATES/FILES/M0000001.001", "INFECTED");
  const auto run = tree.Sort(Build::kWindows);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.001"));
  EXPECT_EQ(tree.Notice(), Alert("", "", "b.exe/D "));
  ExpectNoScanLeftOver(tree, "");
}

// The old copy has the same name as the new one. Were it still there, its state could be mistaken
// for the scan's result, so it has to go before the new copy is made. The alert shows that the new
// copy was the one judged.
TEST(WindowsScan, ACopyLeftInViruscanIsClearedAwayBeforeTheScan) {
  ScanTree tree;
  tree.WriteScanner(kProbeScanner);
  tree.Write("VIRUSCAN/b.exe", "an earlier scan's copy");
  tree.WriteMessage("M0000001.", {"201 bob@example.com", "801 b.exe", "802 M0000001.001", "900 hi"}, 1);
  tree.Write("GATES/FILES/M0000001.001", "INFECTED");
  const auto run = tree.Sort(Build::kWindows);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(tree.ScanLog(), ProbeLine(tree, Build::kWindows, "b.exe"));
  EXPECT_EQ(tree.Notice(), Alert("", "", "b.exe/D "));
  ExpectNoScanLeftOver(tree, "");
}

TEST(WindowsScan, AFlagFileUnchangedFor300SecondsIsTakenToBeAbandoned) {
  // The sorter runs as a separate program, so a ManualClock can't reach it. Faketime speeds up its
  // clock a hundredfold instead, and the 300 seconds pass in about three.
  if (sorter_testing::FastClock(100).empty()) GTEST_SKIP() << "faketime is not installed";
  ScanTree tree;
  tree.WriteScanner(kProbeScanner);
  tree.Write("GATES/FILES/STALE000.FLG", "");  // a scan that ended without removing it
  tree.WriteMessage("M0000001.", {"201 bob@example.com", "801 a.txt", "802 M0000001.001"}, 1);
  tree.Write("GATES/FILES/M0000001.001", "clean");
  const auto run = tree.Sort(Build::kWindows, {"*."}, {}, 100);
  EXPECT_EQ(run.status, 0) << run.output;
  // The stale flag file is removed as well as ignored, so the next sorter doesn't have to wait for
  // it again.
  EXPECT_FALSE(tree.Exists("GATES/FILES/STALE000.FLG"));
  EXPECT_EQ(tree.ScanLog(), ProbeLine(tree, Build::kWindows, "a.txt"));
  EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), Records{1});
}
