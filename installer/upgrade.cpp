#include "installer/upgrade.h"

#include <string>

#include "common/canonical.h"
#include "common/file_probe.h"
#include "common/file_utilities.h"
#include "common/gemevar.h"
#include "common/group_record.h"
#include "common/ini_file.h"
#include "common/path_helpers.h"
#include "common/time_helpers.h"
#include "installer/step_state.h"
#include "installer/tree_bounds.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace {

constexpr std::string_view kNewFirstGroup = " Default Group";
constexpr const char* kDatabases[] = {"\\GATES\\GROUP.DB", "\\GATES\\PRIV.DB", "\\GATES\\PRIV.QEL",
                                      "\\GATES\\PRIV.INT"};
// What a gate directory of the old tree brings along.
constexpr const char* kGateFiles[] = {"\\DIR_SYNC.TXT", "\\PO.MAP"};
// So that a gate directory and the files in it can be named in 255
// characters.
constexpr std::size_t kLongestGateDirectory = ShortString::kMaxLength - std::string_view("\\DIR_SYNC.TXT").size();
// Characters no directory name can hold (the canonical form has no blanks
// or control characters left).
constexpr std::string_view kNotInNames = ":*?\"<>|/";

bool Exists(const ShortString& path) { return ProbeFile(path, false, true) == 0; }

std::int64_t SizeOf(const ShortString& path) {
  plat::FindState search;
  return plat::Win32().FindFirst(path, 0, search) == 0 ? search.found.size : -1;
}

// Copies a file of the old tree; a source that is not there, that lies
// outside the old tree (a link to elsewhere: nothing but the old
// installation is carried in), or a target that cannot be made, is passed
// over. A copy that the disk could not take whole (it has the source's date,
// but not all its bytes) is not left behind: a database cut short would pass
// for a good one.
void CopyOldFile(const TreeBounds& oldTree, const ShortString& source, const ShortString& target) {
  if (!oldTree.Holds(source) || CopyFileKeepDate(source, target)) return;
  const std::int64_t written = SizeOf(target);
  const bool cutShort = written >= 0 && written != SizeOf(source) && GetFileDate(target) == GetFileDate(source);
  if (!cutShort) return;
  plat::Win32().Delete(target);
  plat::ThrowIoError(plat::kWriteFault, "CopyFile(" + target.str() + ")");
}

void RenameFirstGroup() {
  const ShortString path = InstallDir + "\\GATES\\GROUP.DB";
  plat::RecordFile groups(plat::Win32(), GroupRecord::kSize);
  plat::CheckIo(groups.Reset(path), "Reset(" + path.str() + ")");
  GroupRecord first;
  groups.Read(first.bytes.data());
  first.SetText(kGroupNameOffset, kGroupNameSize, kNewFirstGroup);
  groups.Seek(0);
  groups.Write(first.bytes.data());
  groups.Close();
}

// The directory under InstallDir\GATES for a directory of the old GATES
// directory, given by what follows OldDir + "\GATES" in the canonical form
// of its Dir= line. False for a directory beside GATES (GATESOLD), and for
// one whose new place would lie outside InstallDir\GATES or cannot be named.
bool NewGateDirectory(std::string_view tail, ShortString& directory) {
  if (!tail.empty() && tail.front() != '\\') return false;
  std::string path = InstallDir.str() + "\\GATES";
  for (std::size_t start = 0; start < tail.size();) {
    std::size_t end = tail.find('\\', start);
    if (end == std::string_view::npos) end = tail.size();
    const std::string_view name = tail.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;  // repeated and trailing backslashes
    if (name == "." || name == ".." || name.find_first_of(kNotInNames) != std::string_view::npos) return false;
    path += "\\";
    path += name;
  }
  if (path.size() > kLongestGateDirectory) return false;
  directory = path;
  return true;
}

// A Dir= line of a gate in the old tree names the gate's new directory,
// which is made and given the old one's files.
void MoveGateDirectory(const TreeBounds& oldTree, const ShortString& key, const ShortString& oldGates,
                       ShortString& line) {
  ShortString newDirectory;
  const ShortString oldDirectory = key.substr(4);
  if (oldDirectory.size() > kLongestGateDirectory ||
      !NewGateDirectory(key.view().substr(oldGates.size()), newDirectory))
    return;
  line = "Dir=" + newDirectory;
  ForceDirectory(newDirectory + "\\IN", true);
  ForceDirectory(newDirectory + "\\OUT", false);
  for (const char* file : kGateFiles)
    if (Exists(oldDirectory + file)) CopyOldFile(oldTree, oldDirectory + file, newDirectory + file);
}

void BuildConfiguration(const TreeBounds& oldTree) {
  const ShortString oldName = Step1Rec.OldDir + "\\QEL.INI";
  const ShortString newName = DefaultIniFile();
  plat::TextFile oldIni(plat::Win32());
  plat::CheckIo(oldIni.Reset(oldName), "Reset(" + oldName.str() + ")");
  // Its lines go into the new configuration: one that lies elsewhere is no
  // part of the old installation.
  if (!oldTree.Holds(oldName)) plat::ThrowIoError(plat::kAccessDenied, "Reset(" + oldName.str() + ")");
  plat::TextFile newIni(plat::Win32());
  plat::CheckIo(newIni.Rewrite(newName), "Rewrite(" + newName.str() + ")");
  const ShortString oldGates = "DIR=" + Step1Rec.OldDir + "\\GATES";
  bool inAdministrator = false;
  while (!oldIni.Eof()) {
    std::string text = oldIni.ReadLine().str();
    OemToAnsiString(text);
    ShortString line = text;
    const ShortString key = Normalized(line);
    if (key.starts_with("[")) {
      inAdministrator = key == "[ADMINISTRATOR]";
    } else if (inAdministrator && key.starts_with("PW=")) {
      // The password is the value: what follows the line's first "=".
      line = "PW=" + EncodePassword(line.substr(line.find('=') + 1));
    }
    if (key.starts_with(oldGates)) MoveGateDirectory(oldTree, key, oldGates, line);
    newIni.WriteLine(line);
  }
  oldIni.Close();
  newIni.Close();
}

// The first line of the old installation's SYSTEMS file, the UUCP systems.
void CarryOverUucpSystems(const TreeBounds& oldTree) {
  const ShortString path = Step1Rec.OldDir + "\\SYSTEMS";
  if (!oldTree.Holds(path)) return;
  plat::TextFile systems(plat::Win32());
  plat::CheckIo(systems.Reset(path), "Reset(" + path.str() + ")");
  const ShortString first = systems.Eof() ? ShortString() : systems.ReadLine();
  systems.Close();
  WriteIniString("UUCP", "Systems", first, ShortString());
}

}  // namespace

ShortString EncodePassword(const ShortString& password) {
  ShortString encoded;
  const auto put = [&](unsigned index) { encoded.push_back(kPasswordAlphabet[index & 63]); };
  for (std::size_t i = 0; i < password.size(); i += 3) {
    const bool second = i + 1 < password.size(), third = i + 2 < password.size();
    const unsigned b1 = password.code(i), b2 = second ? password.code(i + 1) : 0, b3 = third ? password.code(i + 2) : 0;
    put(b1 >> 2);
    put(((b1 & 3) << 4) + (b2 >> 4));
    if (second) put(((b2 & 15) << 2) + (b3 >> 6));
    if (third) put(b3 & 63);
  }
  return encoded;
}

void CarryOverOldInstallation() {
  const ShortString& old = Step1Rec.OldDir;
  const TreeBounds oldTree(old);
  if (oldTree.Holds(old + "\\GATES\\QEL.ADR")) {
    ForceDirectory(InstallDir + "\\GATES\\MSMAIL", false);
    CopyOldFile(oldTree, old + "\\GATES\\QEL.ADR", InstallDir + "\\GATES\\MSMAIL\\QEL.ADR");
  }
  for (const char* database : kDatabases) CopyOldFile(oldTree, old + database, InstallDir + database);
  RenameFirstGroup();
  BuildConfiguration(oldTree);
  WriteIniString("Administrator", "FirstRun", "ON", DefaultIniFile());
  CarryOverUucpSystems(oldTree);
}
