// Delivery failure notices as the built sorters write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sorter/gateway_tree.h"

using sorter_testing::Build;
using sorter_testing::CrLf;
using sorter_testing::GatewayTree;
using sorter_testing::kBothBuilds;
using sorter_testing::ProgramName;
using Records = std::vector<std::int16_t>;

// Pins the whole notice, its status file and its index entries in one run. Each length is chosen
// to pass a limit, so a cut that moves by one character fails the comparison.
TEST(Notices, ANoticeIsLaidOutByteForByteAndDistributedAtOnce) {
  // Long texts, so that every cut shows: a sender rewritten to 239
  // characters with an annotation, a subject of 251, two long addresses.
  const std::string sender = std::string(227, 'r') + "@example.com";
  // With its tag of 4 characters the subject line is 255 long, and each lost address below is 137
  // + 13 = 150 long.
  const std::string subject(251, 's');
  const std::string lost1 = std::string(137, 'a') + "@lost.example";
  const std::string lost2 = std::string(137, 'b') + "@lost.example";
  for (Build build : kBothBuilds) {
    GatewayTree tree;
    tree.WriteIni({"[General]", "QELADMIN=postmaster@example.com", "[SMTP]", "DIR=GATES\\SMTP",
                   "GATENAME=example.com"});
    tree.Write("GATES/NICKNAMS.TXT", CrLf({"bob@example.com=" + sender, "bob@example.com={Robert Smith, Sales}"}));
    tree.WriteMessage("M0000001.",
                      {"101 bob@example.com", "201 " + lost1, "201 carol@example.com", "241 " + lost2,
                       "301 " + subject, "900 text"},
                      3);
    const auto run = tree.Run(build, {"*"});
    EXPECT_EQ(run.status, 0) << ProgramName(build) << run.output;
    const std::vector<std::string> notices = tree.NoticeBases();
    ASSERT_EQ(notices.size(), 1u) << ProgramName(build);
    const std::string& notice = notices[0];
    // The 18 characters of "Delivery Failure: " leave room for 237 of the subject. Here the limit
    // of 255 covers the text without its tag, hence 259 for the line.
    const std::string line301 = "301 Delivery Failure: " + subject.substr(0, 255 - 18);
    EXPECT_EQ(line301.size(), 259u);
    // The 201 line is cut at 255 with its tag: 4 + 239 leaves 12 characters of the annotation,
    // "{Robert Smit". The body counts its 36-character heading, the first address of 150 and two
    // separators, which leaves 67 characters of the second address.
    EXPECT_EQ(tree.Read("GATES/FILES/" + notice + "MSG"),
              CrLf({"101 postmaster@example.com",
                    ("201 " + sender + "{Robert Smith, Sales}").substr(0, 255),  // the address and its annotation
                    "241 postmaster@example.com", line301, "900 No route found to local post office:",
                    "900 " + lost1,
                    "900 " + lost2.substr(0, 255 - 36 - 1 - lost1.size() - 1)}))  // the body cut at 255
        << ProgramName(build);
    // Two 16-bit values, low byte first: 0, then the 2 recipients outstanding. The length is given
    // because the text holds NULs.
    EXPECT_EQ(tree.Read("GATES/FILES/" + notice + "STA"), std::string("\0\0\2\0", 4)) << ProgramName(build);
    EXPECT_EQ(tree.Index("GATES/SMTP/" + notice + "IDX"), (Records{2, 3})) << ProgramName(build);
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), Records{3}) << ProgramName(build);
    EXPECT_EQ(tree.Outstanding("M0000001."), 1) << ProgramName(build);
  }
}

TEST(Notices, MissingSenderAndAdministratorAreRoutedWithTheKeyNone) {
  struct Case {
    const char* what;
    std::vector<std::string> ini;
    std::vector<std::string> message;
    std::vector<std::string> header;  // the notice's first four lines
    Records local, smtp;              // its index entries in the two gates
  } cases[] = {
      {"a message without 101 line",
       {"QELADMIN=postmaster@example.com", "[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com", "",
        "[LOCAL]", "DIR=GATES\\LOCAL", "GATENAME="},
       {"201 x@unknown", "301 s"},
       {"101 postmaster@example.com", "201 ", "241 postmaster@example.com", "301 Delivery Failure: s"},
       {2},
       {3}},
      {"no QELADMIN=",
       {"[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com", "", "[LOCAL]", "DIR=GATES\\LOCAL", "GATENAME="},
       {"101 bob@example.com", "201 x@unknown"},
       {"101 ", "201 bob@example.com", "241 ", "301 Delivery Failure: "},
       {3},
       {2}},
  };
  for (const Case& c : cases) {
    GatewayTree tree;
    tree.WriteIni(c.ini);
    tree.WriteMessage("M0000001.", c.message, 1);
    EXPECT_EQ(tree.Run(Build::kDos, {"*"}).status, 0) << c.what;
    const std::vector<std::string> notices = tree.NoticeBases();
    ASSERT_EQ(notices.size(), 1u) << c.what;
    // Only the header is compared; the second message has no 301 line, so its notice's subject
    // ends after the prefix.
    EXPECT_TRUE(tree.Read("GATES/FILES/" + notices[0] + "MSG").starts_with(CrLf(c.header))) << c.what;
    EXPECT_EQ(tree.Index("GATES/LOCAL/" + notices[0] + "IDX"), c.local) << c.what;
    EXPECT_EQ(tree.Index("GATES/SMTP/" + notices[0] + "IDX"), c.smtp) << c.what;
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.MSG")) << c.what;  // its only recipient had no gate
  }
}

// A notice whose own recipient has no gate must not start a chain of further notices.
TEST(Notices, NoNoticeIsEverPostedAboutANotice) {
  for (Build build : kBothBuilds) {
    GatewayTree tree;
    // The sender has no gate, so the notice to it has a recipient without one.
    tree.WriteIni({"QELADMIN=postmaster@example.com", "[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
    tree.WriteMessage("M0000001.", {"101 alice@nowhere", "201 x@unknown", "201 bob@example.com"}, 2);
    // The notice stays in the store with one recipient outstanding, so the later runs meet it
    // again and would show a second notice or a counter lowered twice.
    for (int run = 0; run < 3; ++run) EXPECT_EQ(tree.Run(build, {"*"}).status, 0) << ProgramName(build);
    const std::vector<std::string> notices = tree.NoticeBases();
    ASSERT_EQ(notices.size(), 1u) << ProgramName(build);
    EXPECT_EQ(tree.Outstanding(notices[0]), 1) << ProgramName(build);  // the sender's line counted down
    EXPECT_EQ(tree.Index("GATES/SMTP/" + notices[0] + "IDX"), Records{3}) << ProgramName(build);
  }
}
