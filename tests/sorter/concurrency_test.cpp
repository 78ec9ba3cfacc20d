// Six sorters of both builds over one store at once, while a gate keeps
// reading the index files: every recipient must land exactly once, and every
// message with recipients that no gate serves gives exactly one notice.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/sorter/gateway_tree.h"
#include "tests/support/child_process.h"

using sorter_testing::Build;
using sorter_testing::GatewayTree;
using testing_support::ChildOptions;
using testing_support::ChildProcess;

namespace {

constexpr int kGates = 10;
constexpr int kMessages = 1000;
constexpr int kRounds = 5;

struct ExpectedMessage {
  std::string base;
  std::map<int, std::vector<std::int16_t>> linesPerGate;  // gate number -> recipient line numbers
  int outstanding = 0;                                    // after the distribution
  std::vector<std::string> attachments;
  std::string notice;  // the delivery failure notice it must give, empty for none
};

// The notice about a message: from the administrator (gate 0) to the
// sender (gate 1), with the administrator in copy.
std::string Notice(int message, const std::vector<std::string>& lost) {
  std::vector<std::string> lines = {"101 postmaster@g0.example", "201 sender@g1.example", "241 postmaster@g0.example",
                                    "301 Delivery Failure: message " + std::to_string(message),
                                    "900 No route found to local post office:"};
  for (const std::string& address : lost) lines.push_back("900 " + address);
  return sorter_testing::CrLf(lines);
}

std::string Name(const char* format, int n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, n);
  return buffer;
}

// A store of messages with one to three recipients, often two for the same
// gate, some without a gate, some with attachment files.
std::vector<ExpectedMessage> FillStore(const GatewayTree& tree, unsigned seed) {
  std::vector<std::string> ini = {"[General]", "QELADMIN=postmaster@g0.example", ""};
  for (int g = 0; g < kGates; ++g) {
    ini.push_back("[GATE" + std::to_string(g) + "]");
    ini.push_back("DIR=GATES\\G" + std::to_string(g));
    ini.push_back("GATENAME=g" + std::to_string(g) + ".example");
    ini.push_back("");
  }
  tree.WriteIni(ini);
  std::mt19937 random(seed);
  std::vector<ExpectedMessage> messages;
  for (int m = 0; m < kMessages; ++m) {
    ExpectedMessage expected;
    expected.base = Name("M%07d.", m);
    std::vector<std::string> lines = {"101 sender@g1.example"};
    const int recipients = 1 + static_cast<int>(random() % 3);
    int gate = static_cast<int>(random() % kGates);
    std::vector<std::string> lost;
    for (int r = 0; r < recipients; ++r) {
      if (r > 0 && random() % 2 != 0) gate = static_cast<int>(random() % kGates);  // else the same gate again
      if (random() % 10 == 0) {
        lost.push_back("lost" + std::to_string(r) + "@nowhere.example");
        lines.push_back("201 " + lost.back());
      } else {
        lines.push_back("201 user" + std::to_string(r) + "@g" + std::to_string(gate) + ".example");
        expected.linesPerGate[gate].push_back(static_cast<std::int16_t>(lines.size()));
        ++expected.outstanding;
      }
    }
    lines.push_back("301 message " + std::to_string(m));
    if (!lost.empty()) expected.notice = Notice(m, lost);
    if (random() % 5 == 0) {
      expected.attachments.push_back(Name("A%07d.DAT", m));
      lines.push_back("801 report.txt");
      lines.push_back("802 " + expected.attachments.back());
      tree.Write("GATES/FILES/" + expected.attachments.back(), "attachment");
    }
    lines.push_back("900 text");
    tree.WriteMessage(expected.base, lines, static_cast<std::int16_t>(recipients));
    messages.push_back(std::move(expected));
  }
  return messages;
}

}  // namespace

TEST(Concurrency, SixSortersAndAGateOverOneStoreDistributeEveryRecipientOnce) {
  for (int round = 0; round < kRounds; ++round) {
    GatewayTree tree;
    const std::vector<ExpectedMessage> messages = FillStore(tree, static_cast<unsigned>(round));
    std::vector<std::string> gateDirs;
    for (int g = 0; g < kGates; ++g) gateDirs.push_back("C:\\QEL3\\GATES\\G" + std::to_string(g));
    ChildProcess gate(STANDIN_GATE, gateDirs);
    ASSERT_EQ(gate.ReadLine(), "ready");

    std::vector<std::unique_ptr<ChildProcess>> sorters;
    for (int s = 0; s < 6; ++s)
      sorters.push_back(std::make_unique<ChildProcess>(sorter_testing::ProgramPath(s % 2 ? Build::kWindows : Build::kDos),
                                                       std::vector<std::string>{"*"},
                                                       ChildOptions{.workDir = tree.Host(""), .mergeStderr = true}));
    for (auto& sorter : sorters) {
      EXPECT_EQ(sorter->ReadAll(), "") << "round " << round;
      EXPECT_EQ(sorter->Wait(), 0) << "round " << round;
    }
    gate.Kill();

    int indexFiles = 0;
    for (const ExpectedMessage& m : messages) {
      for (int g = 0; g < kGates; ++g) {
        const auto it = m.linesPerGate.find(g);
        const std::string index = "GATES/G" + std::to_string(g) + "/" + m.base + "IDX";
        EXPECT_EQ(tree.Index(index), it == m.linesPerGate.end() ? std::vector<std::int16_t>{} : it->second)
            << "round " << round << " " << index;
        indexFiles += tree.Exists(index) ? 1 : 0;
      }
      const bool removed = m.outstanding == 0;
      EXPECT_EQ(tree.Outstanding(m.base), removed ? -1 : m.outstanding) << "round " << round << " " << m.base;
      EXPECT_EQ(tree.Exists("GATES/FILES/" + m.base + "MSG"), !removed) << "round " << round << " " << m.base;
      for (const std::string& a : m.attachments)
        EXPECT_EQ(tree.Exists("GATES/FILES/" + a), !removed) << "round " << round << " " << a;
    }
    // One notice for each message with recipients without a gate, distributed to both of its gates.
    std::map<std::string, int> notices;
    for (const ExpectedMessage& m : messages)
      if (!m.notice.empty()) ++notices[m.notice];
    int files = 0;
    for (const std::string& f : tree.Files()) {
      EXPECT_FALSE(f.ends_with(".$$$")) << "round " << round << " " << f;
      files += f.ends_with(".IDX") ? 1 : 0;
      if (!f.starts_with("GATES/FILES/QEL") || !f.ends_with(".MSG")) continue;
      const std::string base = f.substr(12, 9);
      EXPECT_EQ(--notices[tree.Read(f)], 0) << "round " << round << " " << f << ":\n" << tree.Read(f);
      EXPECT_EQ(tree.Outstanding(base), 2) << "round " << round << " " << f;
      EXPECT_EQ(tree.Index("GATES/G1/" + base + "IDX"), std::vector<std::int16_t>{2}) << "round " << round << " " << f;
      EXPECT_EQ(tree.Index("GATES/G0/" + base + "IDX"), std::vector<std::int16_t>{3}) << "round " << round << " " << f;
      indexFiles += 2;
    }
    for (const auto& [notice, missing] : notices) EXPECT_EQ(missing, 0) << "round " << round << ": notice\n" << notice;
    EXPECT_EQ(files, indexFiles) << "round " << round << ": no index file beyond those expected";
    if (::testing::Test::HasFailure()) break;
  }
}
