// The example scanner of the distribution with a real ClamAV: VIRUS.BAT for
// the DOS build, the VIRUSCMD= script for the Windows build. The signature
// database is a hash signature of the test's own "infected" attachment,
// written by the test, so that nothing is downloaded; a site's clamscan
// finds the database freshclam keeps instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/sorter/scan_tree.h"
#include "tests/support/child_process.h"

using sorter_testing::Build;
using sorter_testing::CrLf;
using sorter_testing::InstalledProgram;
using sorter_testing::kBothBuilds;
using sorter_testing::ProgramName;
using sorter_testing::ScanTree;

namespace {

const std::string kPayload = "QEL test payload: the scanner takes this file for a virus.\r\n";

// clamscan's hash signature of kPayload: MD5, size and a name.
std::string Signature(ScanTree& tree) {
  tree.dos().Write("SIGS/payload", kPayload);
  testing_support::ChildProcess md5sum(InstalledProgram("md5sum"), {tree.dos().Host("SIGS/payload")});
  const std::string digest = md5sum.ReadAll().substr(0, 32);
  EXPECT_EQ(md5sum.Wait(), 0);
  return digest + ":" + std::to_string(kPayload.size()) + ":Qel.Test.Payload\n";
}

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(SCANNER_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the distribution's scanner for the build into the installation
// directory as a site would, told to use the test's database.
void InstallScanner(const ScanTree& tree, Build build, const std::string& database) {
  if (build == Build::kDos) {
    std::string batch = ReadSource("VIRUS.BAT");
    const std::size_t at = batch.find("\nclamscan ");  // the command, not a remark
    ASSERT_NE(at, std::string::npos);
    batch.insert(at + 10, "-d " + database + " ");
    tree.Write("VIRUS.BAT", batch);
    return;
  }
  std::filesystem::copy_file(std::string(SCANNER_DIR) + "/clamav-viruscmd.sh", tree.Host("clamav-viruscmd.sh"));
  tree.Write("QEL3.INI", tree.Read("QEL3.INI") + "VIRUSCMD=clamav-viruscmd.sh -d " + database + "\r\n");
}

}  // namespace

TEST(ClamAv, TheDistributedScannerRemovesTheInfectedAttachmentOnly) {
  if (InstalledProgram("clamscan").empty()) GTEST_SKIP() << "clamscan (Debian package clamav) is not installed";
  const std::vector<std::string> head = {"101 alice@example.com", "201 bob@example.com", "801 ENVELOPE.TXT",
                                         "802 M0000001.ENV"};
  const std::vector<std::string> infected = {"801 invoice.pdf.exe", "802 M0000001.001"};
  const std::vector<std::string> tail = {"801 notes.txt", "802 M0000001.002", "301 Invoice", "900 Please pay."};
  for (Build build : kBothBuilds) {
    ScanTree tree;
    tree.dos().Write("SIGS/qel.hdb", Signature(tree));
    InstallScanner(tree, build, tree.dos().Host("SIGS/qel.hdb"));
    std::vector<std::string> message = head;
    message.insert(message.end(), infected.begin(), infected.end());
    message.insert(message.end(), tail.begin(), tail.end());
    tree.WriteMessage("M0000001.", message, 1);
    tree.Write("GATES/FILES/M0000001.ENV", kPayload);  // never scanned
    tree.Write("GATES/FILES/M0000001.001", kPayload);
    tree.Write("GATES/FILES/M0000001.002", "Minutes of the meeting.\r\n");
    const auto run = tree.Sort(build);
    const std::string what = ProgramName(build);
    EXPECT_EQ(run.status, 0) << what << "\n" << run.output;

    std::vector<std::string> kept = head;
    kept.insert(kept.end(), tail.begin(), tail.end());
    for (const std::string& text : sorter_testing::kVirusText) kept.push_back("900 " + text);
    EXPECT_EQ(tree.Read("GATES/FILES/M0000001.MSG"), CrLf(kept)) << what;
    EXPECT_TRUE(tree.Exists("GATES/FILES/M0000001.ENV")) << what;
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.001")) << what;
    EXPECT_TRUE(tree.Exists("GATES/FILES/M0000001.002")) << what;
    const std::string mark = build == Build::kWindows ? "/D " : " ";
    EXPECT_EQ(tree.Notice(), CrLf({"101 postmaster@local", "201 postmaster@local", "241 postmaster@local",
                                   "301 QEL Virus Alert: Invoice", "900 Message from: alice@example.com",
                                   "900 Possible file(s): invoice.pdf.exe" + mark}))
        << what;
    EXPECT_EQ(tree.ViruscanFiles(), std::vector<std::string>{}) << what;
    EXPECT_FALSE(tree.Exists("VIRUS.RPT")) << what;
    EXPECT_FALSE(tree.Exists("GATES/FILES/M0000001.FLG")) << what;
  }
}
