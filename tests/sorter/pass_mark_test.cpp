// Marks that a killed pass may leave where no pass can resume them: each is
// finished or set aside, and a message that has taken the name of one whose
// removal was cut short is sorted as the new message it is.
#include "sorter/pass_mark.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sorter/run_cycle.h"
#include "sorter/sorter_config.h"
#include "tests/sorter/gateway_tree.h"

using sorter_testing::GatewayTree;

namespace {

enum class Mark { kNone, kEmpty, kRouting, kRemoved };

void MakeMark(const GatewayTree& tree, Mark kind) {
  if (kind == Mark::kNone) return;
  if (kind == Mark::kEmpty) {
    tree.Write("GATES/FILES/M0000001.PAS", "");
    return;
  }
  sorter::SorterConfig config;
  sorter::InitRootDir(config);
  sorter::PassRecord record;
  record.phase = kind == Mark::kRouting ? sorter::PassPhase::kRouting : sorter::PassPhase::kRemoved;
  sorter::PassMark mark;
  ASSERT_EQ(mark.Create(config, "M0000001.", record), 0);
  mark.Close();
}

}  // namespace

TEST(PassMarks, AMarkThatNoPassCanResumeIsFinishedOrLeftForItsMessage) {
  struct Case {
    const char* what;
    Mark mark;
    bool message, status;  // M0000001.MSG and .STA beside it
    bool distributed;      // its index entry is there already
    bool markStays;
    std::vector<std::int16_t> index;  // the message's entries afterwards
  } cases[] = {
      {"alone, its removal at its end", Mark::kRemoved, false, false, false, false, {}},
      // Perhaps a notice's name being claimed: the pass that claims it writes it.
      {"alone, without a record", Mark::kEmpty, false, false, false, true, {}},
      {"alone, its message gone altogether", Mark::kRouting, false, false, false, false, {}},
      {"a new message under the name of one whose removal was cut short", Mark::kRemoved, true, true, false, false,
       {1}},
      {"beside a message a gate is still writing", Mark::kRouting, true, false, false, true, {}},
      // A claim made a moment after another sorter had posted the notice.
      {"without a record, beside a message distributed", Mark::kEmpty, true, true, true, false, {1}},
  };
  for (const Case& c : cases) {
    GatewayTree tree;
    std::filesystem::current_path(tree.Host(""));
    tree.WriteIni({"[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
    MakeMark(tree, c.mark);
    if (c.message) tree.Write("GATES/FILES/M0000001.MSG", sorter_testing::CrLf({"201 bob@example.com"}));
    if (c.status) tree.Write("GATES/FILES/M0000001.STA", testing_support::Records16({0, 1}));
    if (c.distributed) tree.Write("GATES/SMTP/M0000001.IDX", testing_support::Records16({1}));
    EXPECT_EQ(sorter::RunSorter({"*"}), 0) << c.what;
    EXPECT_EQ(tree.Exists("GATES/FILES/M0000001.PAS"), c.markStays) << c.what;
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), c.index) << c.what;
    EXPECT_EQ(tree.Exists("GATES/FILES/M0000001.MSG"), c.message) << c.what;
  }
}

TEST(PassMarks, AMarkCutAnywhereReadsAsItWasAfterItsLastWholeChangeAndTakesTheNextOne) {
  GatewayTree tree;
  std::filesystem::current_path(tree.Host(""));
  sorter::SorterConfig config;
  sorter::InitRootDir(config);
  const std::string name = "GATES/FILES/M0000001.PAS";

  // The mark's size while the pass holds it, which Windows keeps from being read.
  const auto size = [&] { return static_cast<std::size_t>(std::filesystem::file_size(tree.Host(name))); };
  // A pass's changes, and the size of the mark after each.
  sorter::PassRecord routing;
  sorter::PassRecord counting = routing;
  counting.phase = sorter::PassPhase::kCounting;
  counting.routed = 5;
  counting.sender = "alice@local";
  counting.subject = std::string(200, 's');
  counting.noRouteList = "\rx@nowhere\ry@nowhere";
  sorter::PassRecord fresh;  // a new message under the name: shorter than the record before it
  struct Step {
    sorter::PassPhase phase;
    std::uint16_t routed;
    std::size_t end = 0;
  };
  std::vector<Step> steps;
  sorter::PassMark mark;
  ASSERT_EQ(mark.Create(config, "M0000001.", routing), 0);
  steps.push_back({sorter::PassPhase::kRouting, 0, size()});
  for (const std::uint16_t line : {std::uint16_t{2}, std::uint16_t{5}}) {
    mark.WriteRouted(line);
    steps.push_back({sorter::PassPhase::kRouting, line, size()});
  }
  mark.Write(counting);
  steps.push_back({sorter::PassPhase::kCounting, 5, size()});
  mark.Write(fresh);
  steps.push_back({sorter::PassPhase::kRouting, 0, size()});
  mark.WriteRouted(3);
  steps.push_back({sorter::PassPhase::kRouting, 3, size()});
  mark.Close();
  const std::string whole = tree.Read(name);

  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    tree.Write(name, whole.substr(0, cut));
    const Step* last = nullptr;
    for (const Step& step : steps)
      if (step.end <= cut) last = &step;
    sorter::PassRecord read;
    ASSERT_EQ(mark.Open(config, "M0000001.", read), 0);
    EXPECT_EQ(mark.valid(), last != nullptr) << "cut at " << cut;
    if (last != nullptr) {
      EXPECT_EQ(read.phase, last->phase) << "cut at " << cut;
      EXPECT_EQ(read.routed, last->routed) << "cut at " << cut;
      EXPECT_EQ(read.sender, last->phase == sorter::PassPhase::kCounting ? "alice@local" : "") << "cut at " << cut;
    }
    EXPECT_EQ(size(), last != nullptr ? last->end : 0) << "cut at " << cut;
    // The next change counts, whatever the cut left.
    mark.Write(counting);
    mark.WriteRouted(7);
    mark.Close();
    ASSERT_EQ(mark.Open(config, "M0000001.", read), 0);
    EXPECT_TRUE(mark.valid()) << "cut at " << cut;
    EXPECT_EQ(read.phase, sorter::PassPhase::kCounting) << "cut at " << cut;
    EXPECT_EQ(read.routed, 5) << "cut at " << cut;  // a line number after a record of the count is no progress
    EXPECT_EQ(read.noRouteList, counting.noRouteList) << "cut at " << cut;
    mark.Close();
  }
}

TEST(PassMarks, AMarkOfAnEarlierBuildIsResumedAndTakesTheChangesAfterIt) {
  // The earlier layout: one record (version 1: kind 1, routing, the fixed
  // fields, seven empty strings), then the line numbers routed.
  std::string earlier = {21, 0, 1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  earlier += std::string("\x02\x00\x04\x00", 4);
  GatewayTree tree;
  std::filesystem::current_path(tree.Host(""));
  tree.WriteIni({"QELADMIN=postmaster@local", "[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com", "", "[LOCAL]",
                 "DIR=GATES\\LOCAL", "GATENAME=local"});
  tree.WriteMessage("M0000001.",
                    {"101 a@local", "201 b@example.com", "201 x@nowhere", "201 c@example.com", "201 d@example.com"}, 4);
  tree.Write("GATES/SMTP/M0000001.IDX", testing_support::Records16({2, 4, 5}));  // 5 written, not yet recorded
  tree.Write("GATES/FILES/M0000001.PAS", earlier);
  sorter::SorterConfig config;
  sorter::InitRootDir(config);
  sorter::PassRecord read;
  sorter::PassMark mark;
  ASSERT_EQ(mark.Open(config, "M0000001.", read), 0);
  EXPECT_TRUE(mark.valid());
  EXPECT_EQ(read.phase, sorter::PassPhase::kRouting);
  EXPECT_EQ(read.routed, 4);
  mark.Close();
  EXPECT_EQ(sorter::RunSorter({"*"}), 0);
  EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), (std::vector<std::int16_t>{2, 4, 5}));
  EXPECT_EQ(tree.Outstanding("M0000001."), 3);
  EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.PAS"));
  EXPECT_EQ(tree.NoticeBases().size(), 1u);
}
