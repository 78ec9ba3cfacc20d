#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/host_calls_posix.h"
#include "platform/io_error.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "tests/support/disk_fault.h"
#include "tests/support/dos_tree.h"

using plat::Dos;
using testing_support::DosTree;

namespace {

std::vector<std::string> Lines(const std::string& bytes) {
  DosTree tree;
  tree.Write("T.TXT", bytes);
  plat::TextFile file(Dos());
  EXPECT_EQ(file.Reset("C:\\T.TXT"), 0);
  std::vector<std::string> lines;
  while (!file.Eof()) lines.push_back(file.ReadLine().str());
  file.Close();
  return lines;
}

// A line as the rules split it (it ends at CR LF, at LF or at a lone CR),
// and whether CR LF ended it.
struct Split {
  std::string text;
  bool crLf;
};

std::vector<Split> SplitByTheRules(const std::string& bytes) {
  std::vector<Split> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size());
    const bool crLf = bytes.compare(end, 2, "\r\n") == 0;
    lines.push_back({bytes.substr(at, end - at), crLf});
    at = end + (crLf ? 2 : 1);
  }
  return lines;
}

// The lines that ReadLineView gives, each with what the text file tells of
// it: ended by CR LF in the read-ahead, or lying there at all.
struct View {
  std::string text;
  bool inPlaceWithCrLf;
  bool inPlace;
};

std::vector<View> Views(const std::string& bytes, bool whole) {
  DosTree tree;
  tree.Write("T.TXT", bytes);
  plat::TextFile file(Dos());
  EXPECT_EQ(file.Reset("C:\\T.TXT"), 0);
  if (whole) file.ReadWhole();
  std::vector<View> lines;
  while (!file.Eof()) {
    const std::string_view line = file.ReadLineView();
    lines.push_back({std::string(line), file.LastLineInPlaceWithCrLf(), file.LastLineInPlace()});
  }
  file.Close();
  return lines;
}

int g_hostReads = 0;

// A host that hands over a few bytes a read, as a file read while it grows,
// or a pipe, may.
ssize_t FewBytesRead(int fd, void* buffer, std::size_t n) {
  ++g_hostReads;
  return plat::RealHost().read(fd, buffer, std::min<std::size_t>(n, 7));
}

ssize_t CountedRead(int fd, void* buffer, std::size_t n) {
  ++g_hostReads;
  return plat::RealHost().read(fd, buffer, n);
}

}  // namespace

TEST(TextFile, AReadThatComesBackShortIsNoEndOfTheFile) {
  const std::string text = "first\r\nsecond\nthird\rlast";
  const std::vector<Split> expected = SplitByTheRules(text);
  {
    plat::ScopedHostCall reads(&plat::HostCalls::read, &FewBytesRead);
    for (const bool whole : {false, true}) {
      const std::vector<View> views = Views(text, whole);
      ASSERT_EQ(views.size(), expected.size()) << whole;
      for (std::size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i].text, expected[i].text) << i;
    }
  }
  // A reader that stops before the end asks the host once.
  DosTree tree;
  tree.Write("T.TXT", text);
  plat::TextFile file(Dos());
  ASSERT_EQ(file.Reset("C:\\T.TXT"), 0);
  g_hostReads = 0;
  plat::ScopedHostCall reads(&plat::HostCalls::read, &CountedRead);
  EXPECT_EQ(file.ReadLine(), "first");
  EXPECT_EQ(g_hostReads, 1);
  file.Close();
}

TEST(TextFile, LineEnds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Lines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\nb"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\rb\r\n\r\n"), (V{"a", "b", ""}));
  EXPECT_EQ(Lines(std::string("n\0ul\x1A", 5) + "\r\n"), (V{std::string("n\0ul\x1A", 5)}));  // bytes kept
  EXPECT_EQ(Lines(""), V{});
}

TEST(TextFile, LongLinesAreCutOrReadWhole) {
  DosTree tree;
  const std::string longLine(70000, 'x');  // spans more than one read-ahead block
  tree.Write("L.TXT", longLine + "\r\nnext\r\n");
  plat::TextFile file(Dos());
  ASSERT_EQ(file.Reset("C:\\L.TXT"), 0);
  EXPECT_EQ(file.ReadLine().size(), 255u);
  EXPECT_EQ(file.ReadLine(), "next");
  ASSERT_EQ(file.Reset("C:\\L.TXT"), 0);
  std::string whole;
  file.ReadLine(whole);
  EXPECT_EQ(whole, longLine);
}

TEST(TextFile, LineViewsSplitAsTheRulesDoWhereverTheirEndsLie) {
  // Lines of every length up to two blocks of the line-end search, ended
  // every way (a CR and an LF of two lines also meet), with bytes that are
  // no line ends, across the ends of read-aheads and of the pieces a file
  // read whole is read in, the last line not ended.
  std::string mixed;
  const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
  for (int i = 0; mixed.size() < 600'000; ++i)
    mixed += std::string(static_cast<std::size_t>(i % 131), i % 7 == 0 ? '\0' : '\x8D') + "x" + ends[i % 5];
  const std::string cases[] = {
      mixed + "last",
      // A CR as the last byte of the first read-ahead, or of the first
      // piece of a file read whole, its LF the first of the next.
      std::string(65'535, 'a') + "\r\nb\r\n",
      std::string(65'535, 'a') + "\rb",
      std::string(262'143, 'a') + "\r\nb\r\n",
      "",
      "\r",
      "\n\n",
  };
  for (const std::string& text : cases) {
    const std::vector<Split> expected = SplitByTheRules(text);
    for (const bool whole : {false, true}) {
      const std::vector<View> views = Views(text, whole);
      ASSERT_EQ(views.size(), expected.size()) << whole;
      for (std::size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i].text, expected[i].text) << i << " " << whole;
        EXPECT_EQ(views[i].inPlaceWithCrLf, views[i].inPlace && expected[i].crLf) << i << " " << whole;
        // Read whole, only a last line without its end lies outside the read-ahead.
        EXPECT_TRUE(!whole || views[i].inPlace || i + 1 == views.size()) << i;
      }
    }
  }
}

TEST(TextFile, WritesCrLfLinesAndAppends) {
  DosTree tree;
  plat::TextFile file(Dos());
  ASSERT_EQ(file.Rewrite("C:\\OUT.TXT"), 0);
  file.WriteLine("101 admin");
  file.Write("900 ");
  file.WriteLine("text");
  file.Close();
  ASSERT_EQ(file.Append("C:\\OUT.TXT"), 0);
  file.WriteLine("999");
  file.Close();
  EXPECT_EQ(tree.Read("OUT.TXT"), "101 admin\r\n900 text\r\n999\r\n");
  EXPECT_EQ(file.Reset("C:\\NONE.TXT"), plat::kFileNotFound);
}

TEST(TextFile, AFullDiskIsTheWriteFault) {
  DosTree tree;
  plat::TextFile file(Dos());
  ASSERT_EQ(file.Rewrite("C:\\OUT.TXT"), 0);
  file.WriteLine("line");
  {
    const testing_support::ScopedDiskFault full(testing_support::DiskFault::kFull);
    try {
      file.Close();
      FAIL() << "no run-time error";
    } catch (const plat::RuntimeIoError& e) {
      EXPECT_EQ(e.code(), plat::kWriteFault);
      EXPECT_EQ(e.place(), "Write(C:\\OUT.TXT)");
    }
  }
  // A large piece goes out as it is, after what is pending, and meets the
  // full disk the same way.
  const std::string large(100'000, 'x');
  ASSERT_EQ(file.Rewrite("C:\\OUT.TXT"), 0);
  file.WriteLine("first");
  file.Write(large);
  file.WriteLine("last");
  file.Close();
  EXPECT_EQ(tree.Read("OUT.TXT"), "first\r\n" + large + "last\r\n");
  ASSERT_EQ(file.Rewrite("C:\\OUT.TXT"), 0);
  file.WriteLine("first");
  const testing_support::ScopedDiskFault full(testing_support::DiskFault::kFull, 1);
  try {
    file.Write(large);
    FAIL() << "no run-time error";
  } catch (const plat::RuntimeIoError& e) {
    EXPECT_EQ(e.code(), plat::kWriteFault);
    EXPECT_EQ(e.place(), "Write(C:\\OUT.TXT)");
  }
  EXPECT_EQ(tree.Read("OUT.TXT"), "first\r\n");
}

TEST(RecordFile, ReadsWholeRecordsAndFaultsPastTheEnd) {
  DosTree tree;
  tree.Write("S.STA", std::string("\x00\x00\x02\x00\x07", 5));  // two records and a partial one
  plat::RecordFile file(Dos(), 2);
  ASSERT_EQ(file.Reset("C:\\S.STA"), 0);
  EXPECT_EQ(file.FileSize(), 2);
  std::int16_t record = 0;
  file.Seek(1);
  file.Read(&record);
  EXPECT_EQ(record, 2);
  EXPECT_THROW(file.Read(&record), plat::RuntimeIoError);  // the partial record is not one
  record = -1;
  file.Seek(1);
  file.Write(&record);
  file.Close();
  EXPECT_EQ(tree.Read("S.STA"), std::string("\x00\x00\xFF\xFF\x07", 5));
}

TEST(RecordFile, AnAppendGoesPastTheLastWholeRecord) {
  for (const std::string& before : {std::string("\x00\x00\x02\x00", 4), std::string("\x00\x00\x02\x00\x07", 5)}) {
    DosTree tree;
    tree.Write("M.IDX", before);
    plat::RecordFile file(Dos(), 2);
    ASSERT_EQ(file.Reset("C:\\M.IDX"), 0);
    EXPECT_EQ(file.SeekPastLast(), 2);
    const std::int16_t record = -1;
    file.Write(&record);  // over a partial record, as after Seek(FileSize())
    file.Close();
    EXPECT_EQ(tree.Read("M.IDX"), std::string("\x00\x00\x02\x00\xFF\xFF", 6)) << before.size();
  }
}

TEST(RecordFile, RewriteNewLeavesATakenNameAlone) {
  DosTree tree;
  tree.Write("S.STA", "keep");
  plat::RecordFile file(Dos(), 2);
  EXPECT_EQ(file.RewriteNew("C:\\s.sta"), plat::kFileExists);
  EXPECT_EQ(tree.Read("S.STA"), "keep");
  ASSERT_EQ(file.RewriteNew("C:\\NEW.STA"), 0);
  const std::int16_t records[2] = {0, 2};
  file.Write(records, 2);
  file.Close();
  EXPECT_EQ(tree.Read("NEW.STA"), std::string("\x00\x00\x02\x00", 4));
}
