/*
 * Gives the in-process installer tests their common ground. The fixture resets the installer's
 * globals before a test and clears some of them again after it, since they outlive the test
 * object. Tests lay out dated files on the medium or the target, then StartFrom scans the
 * parameters and looks for the disk layout, so the medium must be filled first. During a run the
 * scripted prompt and the recording window keep what they were shown for the test to compare.
 */
#include "tests/installer/installer_fixture.h"

#include "common/gemevar.h"
#include "common/group_record.h"
#include "installer/setupvar.h"
#include "installer/startup.h"
#include "installer/step_state.h"
#include "platform/dos_time.h"
#include "tests/support/installed_tree.h"

namespace installer_test {

using testing_support::SetDosStamp;

bool ScriptedPrompt::Execute() {
  captions.push_back(Caption.str());
  texts.push_back(Text.str());
  EXPECT_EQ(Title, "Insert Disk");
  // Running out of answers records a failure but does not stop the test; the false returned reads
  // to the caller as Cancel.
  if (answers.empty()) {
    ADD_FAILURE() << "a disk prompt nobody answers: " << Caption.str();
    return false;
  }
  const Answer answer = answers.front();
  answers.erase(answers.begin());
  // On Cancel the edit field keeps the text it was shown with.
  if (answer.ok) Text = answer.path;
  return answer.ok;
}

void RecordingUi::ShowDiskFeatures(int disk) {
  disks.push_back(disk);
  installationAtDisk.push_back(window.installation.Progress());
  installationRange.push_back(window.installation.MaxValue());
}

InstallerTest::InstallerTest() {
  tree.MakeDir("MEDIUM");
  InstallDir.clear();
  InstallRoot.clear();
  SourceDir.clear();
  CancelRequested = false;
  ResetWizardState();
}

InstallerTest::~InstallerTest() {
  InstallDir.clear();
  CancelRequested = false;
}

void InstallerTest::PutOnMedium(const std::string& relative, const std::string& bytes, std::uint32_t dosTime) const {
  tree.Write("MEDIUM/" + relative, bytes);
  SetDosStamp(tree.Host("MEDIUM/" + relative), dosTime);
}

void InstallerTest::PutOnTarget(const std::string& relative, const std::string& bytes, std::uint32_t dosTime) const {
  tree.Write(relative, bytes);
  SetDosStamp(tree.Host(relative), dosTime);
}

std::uint32_t InstallerTest::StampOf(const std::string& relative) const {
  return testing_support::DosStampOf(tree.Host(relative));
}

void InstallerTest::PutDiskDirectories() const {
  for (int n = 1; n <= kDiskSetSize; ++n) {
    const std::string disk = "DISK" + std::to_string(n) + "/";
    PutOnMedium(disk + "DISK." + std::to_string(n), "label");
    // Size and content both tell the disks apart: FILE3.DAT is 3000 characters of '3'.
    PutOnMedium(disk + "FILE" + std::to_string(n) + ".DAT", std::string(1000 * n, static_cast<char>('0' + n)));
  }
}

void InstallerTest::StartFrom(const char* sourceDir) const {
  ScanParameters({"ZQX", "V30", sourceDir});
  FindDiskLayout();
}

std::string GroupRecords(const std::vector<std::string>& groupNames) {
  std::string bytes;
  for (std::size_t i = 0; i < groupNames.size(); ++i) {
    GroupRecord record;
    // Records are numbered from 0, in the order of the names.
    record.SetInteger(0, 4, static_cast<std::int32_t>(i));
    record.SetText(kGroupNameOffset, kGroupNameSize, groupNames[i]);
    record.SetText(100, 20, "kept as it was");
    bytes.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
  }
  return bytes;
}

std::vector<std::string> BoxTexts(const testing_support::ScriptedMessageBoxes& boxes) {
  std::vector<std::string> texts;
  for (const testing_support::RecordedBox& box : boxes.boxes) texts.push_back(box.caption + ": " + box.text);
  return texts;
}

}  // namespace installer_test
