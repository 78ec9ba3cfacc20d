#include "installer/step_state.h"

#include <cstdint>
#include <string>

#include "common/file_probe.h"
#include "common/gemevar.h"
#include "common/group_record.h"
#include "common/path_helpers.h"
#include "installer/unfinished_installation.h"
#include "platform/file_services.h"
#include "platform/message_box.h"
#include "platform/record_file.h"
#include "platform/ui_services.h"

Step1Record Step1Rec;
bool UpdateOnly = false;
std::array<ShortString, kSiteContactFields> SiteContact;

namespace {

// The name of the first group of a v2.2x installation.
constexpr std::string_view kOldFirstGroup = " No group";
constexpr std::int64_t kTooLittleSpace = 20'000'000;
// The room the gateway's own paths need below its directory, with a margin:
// the deepest the medium has is \SCANNER\clamav-viruscmd.sh (27 characters),
// the sorter names \GATES\FILES\QEL00001.MSG (25), the gates their files in
// \GATES\<gate>\IN. A path has at most 255 characters.
constexpr std::size_t kLongestInstallDir = ShortString::kMaxLength - 64;

void Refuse(const ShortString& text) { ShowMessageBox(text, "Error", plat::MB_OK | plat::MB_ICONWARNING); }

// SplitPath works on the by-value parameter, so the caller's text stays as it was.
ShortString WithoutTrailingBackslashes(ShortString path) {
  ShortString tail;
  SplitPath(path, 0, tail);
  return path;
}

// True when the directory holds GATES\GROUP.DB and its first group is the
// one every v2.2x installation has.
bool IsOldInstallation(const ShortString& directory) {
  // The record size is one whole group, so the BlockRead count of 1 below means one group and an
  // empty file fails the read.
  plat::RecordFile groups(plat::Win32(), GroupRecord::kSize);
  if (groups.Reset(directory + "\\GATES\\GROUP.DB", plat::OpenMode(plat::Access::kRead, plat::Sharing::kCompatibility)))
    return false;
  GroupRecord first;
  const bool read = groups.BlockRead(first.bytes.data(), 1) == 1;
  groups.Close();
  if (!read) return false;
  // The name is stored as a length byte followed by its characters; " No group" has length 9. The
  // length is tested against the field's size before the text is compared.
  const std::uint8_t length = first.bytes[kGroupNameOffset];
  const auto* name = reinterpret_cast<const char*>(first.bytes.data() + kGroupNameOffset + 1);
  return length < kGroupNameSize && std::string_view(name, length) == kOldFirstGroup;
}

}  // namespace

void ResetWizardState() {
  Step1Rec = Step1Record();
  UpdateOnly = false;
  SiteContact = {};
}

bool ValidateDirectoryPage(const DirectoryPageInput& page, bool updateIsDefault) {
  Step1Rec.TargetDir = WithoutTrailingBackslashes(page.target);
  InstallDir = Step1Rec.TargetDir;
  Step1Rec.Upgrade = false;
  UpdateOnly = false;
  if (Step1Rec.TargetDir.size() > kLongestInstallDir) {
    Refuse("Directory path is too long (" + std::to_string(kLongestInstallDir) +
           " characters at most): " + Step1Rec.TargetDir.str());
    return false;
  }
  const bool holdsIni = ProbeFile(Step1Rec.TargetDir + "\\QEL3.INI", false, true) == 0;
  // An installation that never completed is none to bring up to date: it is
  // completed as a new one.
  const bool unfinished = holdsIni && HoldsUnfinishedInstallation(Step1Rec.TargetDir);
  const bool newIni = holdsIni && !unfinished;
  if (unfinished)
    ShowMessageBox("The installation in " + Step1Rec.TargetDir + " was not completed.\rIt will be completed now.",
                   "Installation", plat::MB_OK | plat::MB_ICONINFORMATION);
  if (newIni) {
    plat::Beep();
    const ShortString question =
        "QEL 3.x is already installed in this directory.\rOnly the files from the CD will be copied to " +
        Step1Rec.TargetDir;
    const std::uint32_t style = plat::MB_OKCANCEL | plat::MB_ICONINFORMATION |
                                (updateIsDefault ? plat::MB_DEFBUTTON1 : plat::MB_DEFBUTTON2);
    if (ShowMessageBox(question, "Already Installed", style) != plat::IDOK) return false;
    UpdateOnly = true;
  }
  if (!newIni && ProbeFile(Step1Rec.TargetDir + "\\QEL.INI", false, true) == 0) {
    Refuse("You are not allowed to install QEL 3.1\rin the same directory as QEL v2.2x.");
    return false;
  }
  if (page.upgrade) {
    Step1Rec.OldDir = WithoutTrailingBackslashes(page.old);
    if (Step1Rec.OldDir == Step1Rec.TargetDir) {
      Refuse("You are not allowed to install QEL Release 3\rin the same directory as QEL v2.2x.");
      return false;
    }
    Step1Rec.Upgrade = true;
    if (!IsOldInstallation(Step1Rec.OldDir)) {
      Refuse(Step1Rec.OldDir + " is not a QEL v2.2x directory.");
      return false;
    }
  }
  return true;
}

bool CheckTargetDrive() {
  const ShortString& target = Step1Rec.TargetDir;
  // The colon must be the second character: C:\QEL3 passes, while QEL3 and \\SERVER\QEL3 are
  // refused. Passing also means that there is a first character to read below.
  if (target.find(':') != 1) {
    Refuse("Directory path is not correct!");
    return false;
  }
  // The drive is numbered by its letter's code, A being drive 1; drive 0
  // is the current one.
  const int drive = target.code(0) - 64;
  // For C, code 67 gives drive 3 and '@' + 3 gives C again. A first character outside drives 0 to
  // 26 skips the space check but is not refused.
  const char letter = drive == 0 ? '\0' : static_cast<char>('@' + drive);
  std::int64_t free = 0;
  if (drive >= 0 && drive <= 26 && plat::Win32().DiskFree(letter, free) == 0 && free > 0 && free < kTooLittleSpace)
    ShowMessageBox("Not enough disk space!", "Warning!!!", plat::MB_OK | plat::MB_ICONWARNING);
  return true;
}

void StoreSiteContact(const std::array<ShortString, kSiteContactFields>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) SiteContact[i] = fields[i].substr(0, kSiteContactLength);
}
