#include "sorter/distribution.h"

#include "platform/dos_error.h"
#include "sorter/address.h"
#include "sorter/gate_sections.h"
#include "sorter/message_files.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

enum class PassKind { kSort, kDistribute };

// One pass: the message and its lock, the open status file.
struct Pass {
  SorterState& state;
  const ShortString& base;
  PassKind kind;
  plat::RecordFile& status;
};

bool AlreadyDistributed(const SorterState& state, const ShortString& base) {
  for (const ShortString& dir : state.gateDirTable)
    if (FileExists(IndexFile(dir, base))) return true;
  return false;
}

PassEnd RouteRecipient(Pass& pass, const ShortString& line, std::uint16_t lineNo) {
  const ShortString address = LineValue(line);
  const ShortString dir = FindGateDirectory(pass.state.config, RoutingKey(address));
  if (!dir.empty()) {
    const bool appended = AppendIndexEntry(pass.state.config, dir, pass.base, lineNo);
    return appended ? PassEnd::kDone : PassEnd::kStopRun;
  }
  WriteOutstanding(pass.status, static_cast<std::int16_t>(ReadOutstanding(pass.status) - 1));
  if (pass.kind == PassKind::kSort) {
    pass.state.noRouteList += '\r';
    pass.state.noRouteList += address;
  }
  return PassEnd::kDone;
}

// Copies the header to the work file and routes its recipient lines.
PassEnd DistributeHeader(Pass& pass) {
  const SorterConfig& config = pass.state.config;
  const ShortString messageName = MessageFile(config, pass.base, "MSG");
  const ShortString workName = MessageFile(config, pass.base, "$$$");
  plat::TextFile message(plat::Dos());
  CheckFileOperation(ResetText(message, messageName), "Reset", messageName);
  plat::TextFile work(plat::Dos());
  CheckFileOperation(RewriteText(work, workName), "Rewrite", workName);
  if (pass.kind == PassKind::kSort) {
    pass.state.messageSender.clear();
    pass.state.messageSubject.clear();
  }
  std::uint16_t lineNo = 1;
  for (ShortString line = ReadMessageLine(message); IsHeaderLine(line); line = ReadMessageLine(message), ++lineNo) {
    work.WriteLine(line);
    if (pass.kind == PassKind::kSort) {
      if (LineCode(line) == "101") pass.state.messageSender = LineValue(line);
      if (LineCode(line) == "301") pass.state.messageSubject = LineValue(line);
    }
    if (IsRecipientLine(line) && RouteRecipient(pass, line, lineNo) == PassEnd::kStopRun) return PassEnd::kStopRun;
  }
  work.Close();
  message.Close();
  CheckFileOperation(DeleteFile(workName), "Erase", workName);
  return PassEnd::kDone;
}

void DeleteAttachmentFile(const SorterConfig& config, const ShortString& value) {
  if (!IsStoreFileName(value)) return;  // names no file of the store: nothing of ours to delete
  const ShortString name = StoreFile(config, value);
  const int e = DeleteFile(name);
  // A file already gone is what the removal wants; stopping here would stop
  // every later run at this message.
  if (e != plat::kFileNotFound) CheckFileOperation(e, "Erase", name);
}

// Removes the message, its attachment files and, still under the lock, its
// status file, so that no other sorter can take the lock of a message that
// is half removed.
void RemoveMessage(Pass& pass) {
  const SorterConfig& config = pass.state.config;
  const ShortString messageName = MessageFile(config, pass.base, "MSG");
  plat::TextFile message(plat::Dos());
  CheckFileOperation(ResetText(message, messageName), "Reset", messageName);
  for (ShortString line = ReadMessageLine(message); IsHeaderLine(line); line = ReadMessageLine(message))
    if (LineCode(line) == "802") DeleteAttachmentFile(config, LineValue(line));
  message.Close();
  CheckFileOperation(DeleteFile(messageName), "Erase", messageName);
  const ShortString statusName = MessageFile(config, pass.base, "STA");
  CheckFileOperation(DeleteFile(statusName), "Erase", statusName);
}

// The pass of a message whose lock is held.
PassEnd Distribute(Pass& pass) {
  if (DistributeHeader(pass) == PassEnd::kStopRun) return PassEnd::kStopRun;
  // The counter is read through the open file: closing it here would let
  // another sorter take the message before this pass is over.
  if (ReadOutstanding(pass.status) == 0) RemoveMessage(pass);
  pass.status.Close();
  return PassEnd::kDone;
}

}  // namespace

PassEnd SortMessage(SorterState& state, const ShortString& base) {
  state.noRouteList.clear();
  if (AlreadyDistributed(state, base)) return PassEnd::kDone;
  plat::RecordFile status(plat::Dos(), 2);
  const ShortString statusName = MessageFile(state.config, base, "STA");
  if (ResetRecords(status, statusName, kExclusive) != plat::kOk)
    return PassEnd::kDone;  // locked, missing or still being written: a later run takes it
  // The lock holds only while the file keeps its name: a sorter removing the
  // message may have deleted it between this open and its lock. And another
  // sorter may have finished the whole pass between the first look and the
  // lock; only the holder of the lock can judge.
  if (!FileExists(statusName) || AlreadyDistributed(state, base)) {
    status.Close();
    return PassEnd::kDone;
  }
  Pass pass{state, base, PassKind::kSort, status};
  return Distribute(pass);
}

PassEnd DistributeMessage(SorterState& state, const ShortString& base, plat::RecordFile& status) {
  Pass pass{state, base, PassKind::kDistribute, status};
  return Distribute(pass);
}

}  // namespace sorter
