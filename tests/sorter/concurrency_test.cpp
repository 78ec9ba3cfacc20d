// Six sorters of both builds over one store at once, while a gate keeps
// reading the index files: every recipient must land exactly once.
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
};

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
    for (int r = 0; r < recipients; ++r) {
      if (r > 0 && random() % 2 != 0) gate = static_cast<int>(random() % kGates);  // else the same gate again
      if (random() % 10 == 0) {
        lines.push_back("201 lost" + std::to_string(r) + "@nowhere.example");
      } else {
        lines.push_back("201 user" + std::to_string(r) + "@g" + std::to_string(gate) + ".example");
        expected.linesPerGate[gate].push_back(static_cast<std::int16_t>(lines.size()));
        ++expected.outstanding;
      }
    }
    lines.push_back("301 message " + std::to_string(m));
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
    int files = 0;
    for (const std::string& f : tree.Files()) {
      EXPECT_FALSE(f.ends_with(".$$$")) << "round " << round << " " << f;
      files += f.ends_with(".IDX") ? 1 : 0;
    }
    EXPECT_EQ(files, indexFiles) << "round " << round << ": no index file beyond those expected";
    if (::testing::Test::HasFailure()) break;
  }
}
