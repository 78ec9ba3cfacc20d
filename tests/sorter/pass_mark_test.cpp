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
