#include "sorter/virus_scan.h"

#include <optional>
#include <set>

#include "common/retry_denied.h"
#include "platform/dos_error.h"
#include "platform/process.h"
#include "sorter/build.h"
#include "sorter/message_files.h"
#include "sorter/notices.h"
#include "sorter/sorter_files.h"
#include "sorter/utilities.h"

namespace sorter {
namespace {

// The attachment's own name: its 801 value without any drive or directory.
ShortString AttachmentName(const ShortString& value) {
  const std::size_t separator = value.view().find_last_of("\\/:");
  return separator == ShortString::npos ? value : value.substr(separator + 1);
}

// VIRUSCAN\ and the attachment's name. A name that is no plain file name
// ("", "." or ".."; DOS ends a name at a NUL) would put the copy on the
// directory itself or beside it, so such an attachment is copied under the
// name of its stored file, which is a plain name of the store.
ShortString CopyName(const ShortString& name, const ShortString& stored) {
  const bool plain = IsStoreFileName(name) && !name.contains('\0');
  return "VIRUSCAN\\" + (plain ? name : stored);
}

// The turn of one scan, ended however the scan ends (a copy that fails, a
// run-time error), so that no flag file of ours keeps other sorters waiting.
class ScanTurn {
 public:
  ScanTurn(const SorterConfig& config, const ShortString& base, const ShortString& copy)
      : config_(config), base_(base) {
    BeginAttachmentScan(config, base, copy);
  }
  ~ScanTurn() { EndAttachmentScan(config_, base_); }
  ScanTurn(const ScanTurn&) = delete;
  ScanTurn& operator=(const ScanTurn&) = delete;

 private:
  const SorterConfig& config_;
  const ShortString& base_;
};

// The copy's time stamp, read under an exclusive open as the judgement reads
// it.
std::uint32_t CopyTime(const ShortString& copy) {
  plat::DosFile file;
  CheckFileOperation(OpenFile(file, copy, kExclusive), "Reset", copy);
  std::uint32_t time = 0;
  CheckFileOperation(file.GetTime(time), "GetFTime", copy);
  file.Close();
  return time;
}

// What the scanner did to the copy: nothing (no removal), deleted it (or
// holds it still), or rewrote it. A copy still there is deleted.
std::optional<Removal> Judge(const ShortString& copy, std::uint32_t before) {
  plat::DosFile file;
  if (OpenFile(file, copy, kExclusive) != plat::kOk) return Removal::kCopyGone;
  std::uint32_t after = 0;
  CheckFileOperation(file.GetTime(after), "GetFTime", copy);
  file.Close();
  DeleteFile(copy);  // one that stays is replaced by the next copy of its name
  if (after != before) return Removal::kStampChanged;
  return std::nullopt;
}

}  // namespace

bool ScanningOn(const SorterState& state) {
  if (!state.scanRequested) return false;
  if (state.config.virusCmd.empty()) {
    plat::DosFile batch;
    if (OpenFile(batch, "VIRUS.BAT", kReadShared) != plat::kOk) return false;
  }
  MakeScanDirectory(state.config);
  return true;
}

void MakeScanDirectory(const SorterConfig& config) { MakeDirectory(config.rootDir + "\\VIRUSCAN"); }

bool IsScannedAttachment(const ShortString& line) {
  return LineCode(line) == "801" && !LineValue(line).starts_with("ENVELOPE.TXT");
}

int ScanAttachment(const SorterConfig& config, const ShortString& base, const ShortString& nameLine,
                   const ShortString& fileLine, plat::TextFile& work, ShortString& infected) {
  const ShortString stored = LineValue(fileLine);
  if (!IsStoreFileName(stored)) {
    // The value comes from the message: nothing outside the store is read
    // or handed to the scanner.
    LogLine(config, "Attachment not in GATES\\FILES: " + stored);
    return plat::kAccessDenied;
  }
  const ShortString name = AttachmentName(LineValue(nameLine));
  const ShortString copy = CopyName(name, stored);
  const ScanTurn turn(config, base, copy);
  if (int e = CopyFile(config, "GATES\\FILES\\" + stored, copy)) return e;
  const std::uint32_t before = CopyTime(copy);
  RunVirusScanner(config, base, copy);
  if (const std::optional<Removal> removal = Judge(copy, before)) {
    infected += name + RemovalMark(*removal);
  } else {
    work.WriteLine(nameLine);
    work.WriteLine(fileLine);
  }
  return plat::kOk;
}

void FinishWorkFile(plat::TextFile& message, plat::TextFile& work, const ShortString& currentLine) {
  work.WriteLine(currentLine);
  while (!message.Eof()) work.WriteLine(message.ReadLine());
  message.Close();
  plat::TextFile warning(plat::Dos());
  if (ResetText(warning, "VIRUS.TXT") == plat::kOk) {
    while (!warning.Eof()) {
      work.Write("900 ");
      work.WriteLine(warning.ReadLine());
    }
    warning.Close();
  }
  work.Close();
}

int ReplaceMessageByWorkFile(const SorterConfig& config, const ShortString& base) {
  const ShortString messageName = MessageFile(config, base, "MSG");
  const ShortString workName = MessageFile(config, base, "$$$");
  if (!FileExists(workName)) return plat::kOk;
  // The stored files of the attachments that the work file left out.
  std::set<std::string> kept;
  plat::TextFile file(plat::Dos());
  CheckFileOperation(ResetText(file, workName), "Reset", workName);
  for (ShortString line = ReadMessageLine(file); IsHeaderLine(line); line = ReadMessageLine(file))
    if (LineCode(line) == "802") kept.insert(NameUpToNul(LineValue(line)).str());
  file.Close();
  CheckFileOperation(ResetText(file, messageName), "Reset", messageName);
  for (ShortString line = ReadMessageLine(file); IsHeaderLine(line); line = ReadMessageLine(file)) {
    if (LineCode(line) != "802" || kept.contains(NameUpToNul(LineValue(line)).str())) continue;
    if (int e = DeleteAttachmentFile(config, LineValue(line))) return e;
  }
  file.Close();
  // One step, so that no moment is without the message file; a gate reading
  // the message is waited for, as an index file's is.
  return RetryWhileDenied([&] { return ReplaceFile(workName, messageName); });
}

PassEnd PostVirusAlert(NoticeParent& parent) {
  const PassRecord& record = parent.record;
  return PostNotice(parent, parent.record.alert, parent.state.config.qelAdmin, "QEL Virus Alert: " + record.subject,
                    "Message from: " + record.sender + "\r" + "Possible file(s): " + record.infected);
}

std::string VirusBatArguments(const ShortString& copy, const ShortString& base) {
  return plat::BuildCommandLine({copy.str(), "GATES\\FILES\\" + base.str() + "FLG"});
}

}  // namespace sorter
