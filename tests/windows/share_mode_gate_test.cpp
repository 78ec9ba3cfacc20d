// A Windows gate that holds a message's status file with a share mode alone,
// as a gate writing it does, beside the Windows build's sorters on the same
// machine: the message is left for a later run, the rest is sorted.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32_host.h"
#include "tests/sorter/gateway_tree.h"

using sorter_testing::Build;
using sorter_testing::GatewayTree;
using sorter_testing::ProgramName;

TEST(WindowsGate, AStatusFileHeldWithAShareModeAloneLeavesItsMessageForLaterAndTheRestIsSorted) {
  for (const Build build : sorter_testing::kBothBuilds) {
    GatewayTree tree;
    tree.WriteIni({"[General]", "QELADMIN=postmaster@local", "[SMTP]", "DIR=GATES\\SMTP", "GATENAME=example.com"});
    for (const char* base : {"M0000001.", "M0000002.", "M0000003."})
      tree.WriteMessage(base, {"101 alice@local", "201 bob@example.com", "301 subject"}, 1);
    // Write access, others may read it; no marks of the layer.
    const HANDLE gate =
        CreateFileW(plat::Wide(tree.Host("GATES/FILES/M0000002.STA")).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(gate, INVALID_HANDLE_VALUE);
    const auto held = tree.Run(build, {"*"});
    EXPECT_EQ(held.status, 0) << ProgramName(build) << ": " << held.output;
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), std::vector<std::int16_t>{2}) << ProgramName(build);
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000003.IDX"), std::vector<std::int16_t>{2}) << ProgramName(build);
    EXPECT_TRUE(tree.Index("GATES/SMTP/M0000002.IDX").empty()) << ProgramName(build);
    CloseHandle(gate);
    EXPECT_EQ(tree.Outstanding("M0000002."), 1) << ProgramName(build);
    EXPECT_TRUE(tree.Exists("GATES/FILES/M0000002.MSG")) << ProgramName(build);

    // The next run, once the gate has let go, sorts it.
    const auto later = tree.Run(build, {"*"});
    EXPECT_EQ(later.status, 0) << ProgramName(build) << ": " << later.output;
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000002.IDX"), std::vector<std::int16_t>{2}) << ProgramName(build);
    EXPECT_EQ(tree.Index("GATES/SMTP/M0000001.IDX"), std::vector<std::int16_t>{2}) << "once: " << ProgramName(build);
  }
}
