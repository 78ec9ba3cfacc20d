#include "sorter/distribution.h"

#include "platform/dos_error.h"
#include "platform/lookup_scope.h"
#include "sorter/address.h"
#include "sorter/gate_sections.h"
#include "sorter/message_files.h"
#include "sorter/notices.h"
#include "sorter/sorter_files.h"
#include "sorter/utilities.h"
#include "sorter/virus_scan.h"

namespace sorter {
namespace {

// One pass: the message, its lock with its mark, and what the mark holds.
struct Pass {
  SorterState& state;
  const ShortString& base;
  LockedMessage& message;
  PassRecord& record;
  // The pass of a sorter that was killed: its last index entry may be
  // written without being recorded in the mark.
  bool resumed = false;
  bool entryLookedFor = false;  // the first routable line after record.routed was looked for

  const SorterConfig& config() const { return state.config; }
  ShortString File(const char* extension) const { return MessageFile(state.config, base, extension); }
};

// The header of a message line by line as a pass reads it: each line with
// its number (LineNo); when the pass scans, an attachment's 802 line comes
// with its 801 line and is not counted.
class HeaderLines {
 public:
  HeaderLines(plat::TextFile& message, bool scanning)
      : message_(message), scanning_(scanning), next_(ReadMessageLine(message)) {}

  // The next header line; false at the first line of the body, which line()
  // then is ("999" at the end of the file).
  bool Next() {
    if (started_) ++lineNo_;
    started_ = true;
    line_ = next_;
    fileLine_.clear();
    if (!IsHeaderLine(line_)) return false;
    next_ = ReadMessageLine(message_);
    // An 801 line without its 802 line names no file to scan: it stays, and
    // the line after it is read as any other.
    if (scanning_ && IsScannedAttachment(line_) && LineCode(next_) == "802") {
      fileLine_ = next_;
      next_ = ReadMessageLine(message_);
    }
    return true;
  }
  const ShortString& line() const { return line_; }
  // The 802 line of a scanned attachment; empty for every other line.
  const ShortString& fileLine() const { return fileLine_; }
  std::uint16_t lineNo() const { return lineNo_; }

 private:
  plat::TextFile& message_;
  bool scanning_;
  ShortString next_;
  ShortString line_;
  ShortString fileLine_;
  std::uint16_t lineNo_ = 1;
  bool started_ = false;
};

PassEnd LeaveAsIs(const SorterConfig& config, const ShortString& base, int code) {
  LogLineWithCode(config, "Message left as it is: " + MessageFile(config, base, "MSG") + " ", code);
  return PassEnd::kLeftAsIs;
}

bool AlreadyDistributed(const SorterState& state, const ShortString& base) {
  const plat::LookupMoment oneLook;
  for (const DosName& dir : state.gateDirTable)
    if (FileExists(IndexFile(dir, base))) return true;
  return false;
}

// Every attachment through the scanner, before any recipient is routed: the
// work file gets the lines that stay, and takes the message file's place when
// an attachment was infected. Only a pass that scans needs a work file: in
// any other, nothing would ever read it. 0, or the code that leaves the
// message as it is.
int ScanHeader(Pass& pass) {
  const ShortString messageName = pass.File("MSG");
  const ShortString workName = pass.File("$$$");
  plat::TextFile message(plat::Dos());
  if (int e = ResetText(message, messageName)) return e;
  plat::TextFile work(plat::Dos());
  if (int e = RewriteText(work, workName)) return e;
  pass.record.infected.clear();
  HeaderLines header(message, true);
  while (header.Next()) {
    if (header.fileLine().empty()) {
      work.WriteLine(header.line());
    } else if (int e = ScanAttachment(pass.config(), pass.base, header.line(), header.fileLine(), work,
                                      pass.record.infected)) {
      work.Close();
      message.Close();
      DeleteFile(workName);
      return e;
    }
  }
  if (!pass.record.infected.empty()) {
    FinishWorkFile(message, work, header.line());
    return plat::kOk;
  }
  work.Close();
  message.Close();
  CheckFileOperation(DeleteFile(workName), "Erase", workName);
  return plat::kOk;
}

PassEnd RouteRecipient(Pass& pass, const ShortString& line, std::uint16_t lineNo) {
  PassRecord& record = pass.record;
  const ShortString address = LineValue(line);
  const ShortString dir = FindGateDirectory(pass.config(), RoutingKey(address));
  if (!dir.empty()) {
    if (lineNo <= record.routed) return PassEnd::kDone;  // its entry was written before the kill
    IndexEntry mode = IndexEntry::kAppend;
    if (pass.resumed && !pass.entryLookedFor) {
      // The killed pass may have written this entry and no more.
      pass.entryLookedFor = true;
      mode = IndexEntry::kUnlessPresent;
    }
    if (!AppendIndexEntry(pass.config(), GateDirectory(dir), pass.base, lineNo, mode)) return PassEnd::kStopRun;
    record.routed = lineNo;
    pass.message.mark.WriteRouted(lineNo);
    return PassEnd::kDone;
  }
  ++record.noRoute;
  if (record.kind == PassKind::kSort) {
    record.noRouteList += '\r';
    record.noRouteList += address;
  }
  return PassEnd::kDone;
}

// Routes the recipient lines.
PassEnd RouteHeader(Pass& pass) {
  PassRecord& record = pass.record;
  plat::TextFile message(plat::Dos());
  if (int e = ResetText(message, pass.File("MSG"))) return LeaveAsIs(pass.config(), pass.base, e);
  record.noRoute = 0;
  record.noRouteList.clear();
  if (record.kind == PassKind::kSort) {
    record.sender.clear();
    record.subject.clear();
  }
  HeaderLines header(message, record.scanning);
  while (header.Next()) {
    const ShortString& line = header.line();
    if (record.kind == PassKind::kSort) {
      if (LineCode(line) == "101") record.sender = LineValue(line);
      if (LineCode(line) == "301") record.subject = LineValue(line);
    }
    if (IsRecipientLine(line) && RouteRecipient(pass, line, header.lineNo()) == PassEnd::kStopRun)
      return PassEnd::kStopRun;
  }
  message.Close();
  return PassEnd::kDone;
}

// The message loses its infected attachments, and its counter goes down by
// the recipients without a gate. The counter is read and written through the
// open file: closing it would let another sorter take the message before the
// pass is over.
PassEnd Settle(Pass& pass) {
  PassRecord& record = pass.record;
  if (record.phase == PassPhase::kRouting) {
    if (record.noRoute == 0 && record.infected.empty()) {
      record.phase = PassPhase::kCounted;  // nothing to record: a resumed pass finds it all done
      return PassEnd::kDone;
    }
    record.before = ReadOutstanding(pass.message.status);
    record.phase = PassPhase::kCounting;
    pass.message.mark.Write(record);
  }
  if (record.phase == PassPhase::kCounting) {
    if (!record.infected.empty()) {
      if (int e = ReplaceMessageByWorkFile(pass.config(), pass.base)) return LeaveAsIs(pass.config(), pass.base, e);
    }
    // A counter that moved since the count began was lowered by the pass
    // that was killed.
    if (record.noRoute > 0 && ReadOutstanding(pass.message.status) == record.before)
      WriteOutstanding(pass.message.status, static_cast<std::int16_t>(record.before - record.noRoute));
    record.phase = PassPhase::kCounted;
    pass.message.mark.Write(record);
  }
  return PassEnd::kDone;
}

// Still under the lock, so that a resumed pass posts each exactly once. A
// notice that cannot be posted yet keeps the message's mark for the next run.
PassEnd PostNotices(Pass& pass) {
  NoticeParent parent{pass.state, pass.base, pass.message.mark, pass.record};
  if (!pass.record.infected.empty()) {
    if (const PassEnd end = PostVirusAlert(parent); end != PassEnd::kDone) return end;
  }
  if (pass.record.kind == PassKind::kSort && !pass.record.noRouteList.empty()) return PostDeliveryFailure(parent);
  return PassEnd::kDone;
}

// Removes a message with nothing outstanding (a counter below 0 included):
// its attachment files, its message file and, still under the lock, its
// status file, so that no other sorter can take the lock of a message that
// is half removed. A removal cut short goes on from where it was.
PassEnd Remove(Pass& pass) {
  PassRecord& record = pass.record;
  const SorterConfig& config = pass.config();
  if (record.phase == PassPhase::kCounted) {
    if (ReadOutstanding(pass.message.status) > 0) return PassEnd::kDone;
    record.phase = PassPhase::kRemoving;
    pass.message.mark.Write(record);
  }
  if (record.phase == PassPhase::kRemoving) {
    const ShortString messageName = pass.File("MSG");
    plat::TextFile message(plat::Dos());
    const int e = ResetText(message, messageName);
    if (e == plat::kOk) {
      for (ShortString line = ReadMessageLine(message); IsHeaderLine(line); line = ReadMessageLine(message)) {
        if (LineCode(line) != "802") continue;
        if (int failed = DeleteAttachmentFile(config, LineValue(line))) return LeaveAsIs(config, pass.base, failed);
      }
      message.Close();
      if (int failed = DeleteFile(messageName)) return LeaveAsIs(config, pass.base, failed);
    } else if (e != plat::kFileNotFound) {  // not found: deleted before the kill
      return LeaveAsIs(config, pass.base, e);
    }
    record.phase = PassPhase::kRemoved;
    pass.message.mark.Write(record);
  }
  const int e = DeleteFile(pass.File("STA"));
  if (e != plat::kOk && e != plat::kFileNotFound) return LeaveAsIs(config, pass.base, e);
  return PassEnd::kDone;
}

PassEnd Distribute(Pass& pass) {
  if (pass.record.phase == PassPhase::kRouting) {
    if (pass.record.scanning) {
      if (int e = ScanHeader(pass)) return LeaveAsIs(pass.config(), pass.base, e);
    }
    if (const PassEnd end = RouteHeader(pass); end != PassEnd::kDone) return end;
  }
  if (const PassEnd end = Settle(pass); end != PassEnd::kDone) return end;
  if (const PassEnd end = PostNotices(pass); end != PassEnd::kDone) return end;
  return Remove(pass);
}

// The pass of a message whose lock is held; the mark goes when it is over,
// and stays for the next sorter when it is not, unless the pass changed
// nothing: no entry is recorded and nothing counted, and no sorter that was
// killed may have written one. A notice keeps its mark all the same: the mark
// says that it is one.
PassEnd RunPass(Pass& pass) {
  const PassEnd end = Distribute(pass);
  const bool unchanged = !pass.resumed && pass.record.kind == PassKind::kSort &&
                         pass.record.phase == PassPhase::kRouting && pass.record.routed == 0;
  if (end == PassEnd::kDone || unchanged) pass.message.mark.Delete();
  pass.message.Release();
  return end;
}

// A message found without a status file: one a gate is still writing, a
// notice still being written, or one whose removal was cut short after its
// status file went. Only the last one's mark is deleted, and a mark that
// names a message gone altogether. A mark without a record may be a notice's
// name being claimed this moment; the pass that claimed it takes it over.
PassEnd FinishLoneMark(const SorterConfig& config, const ShortString& base) {
  PassMark mark;
  PassRecord record;
  if (mark.Open(config, base, record) != plat::kOk) return PassEnd::kDone;  // none, or its pass is running
  const bool over = mark.valid() && !FileExists(MessageFile(config, base, "STA")) &&
                    (record.phase == PassPhase::kRemoved ||
                     (record.phase != PassPhase::kWriting && !FileExists(MessageFile(config, base, "MSG"))));
  if (over) {
    mark.Delete();
  } else {
    mark.Close();
  }
  return PassEnd::kDone;
}

}  // namespace

PassEnd SortMessage(SorterState& state, const ShortString& base) {
  const SorterConfig& config = state.config;
  // Before anything is looked at or changed: a pass that began without the
  // INI file would take a distributed message for new (no gate directory to
  // find its index files in), and the mark it left at its first recipient
  // would have the next sorter distribute it again.
  CheckIniFile(config);
  const ShortString markName = MarkFile(config, base);
  if (AlreadyDistributed(state, base) && !FileExists(markName)) return PassEnd::kDone;
  PassRecord record;
  record.scanning = ScanningOn(state);
  LockedMessage message;
  const ShortString statusName = MessageFile(config, base, "STA");
  const int locked = ResetRecords(message.status, statusName, kExclusive);
  if (locked == plat::kFileNotFound) return FinishLoneMark(config, base);
  if (locked != plat::kOk) return PassEnd::kDone;  // locked or still being written: a later run takes it
  // The lock holds only while the file keeps its name: a sorter removing the
  // message may have deleted it between this open and its lock. And another
  // sorter may have finished the whole pass between the first look and the
  // lock; only the holder of the lock can judge.
  if (!FileExists(statusName) || (AlreadyDistributed(state, base) && !FileExists(markName))) return PassEnd::kDone;
  // What reading record 1 gives:
  if (!HoldsOutstanding(message.status)) return LeaveAsIs(config, base, plat::kReadFault);
  PassMark& mark = message.mark;
  bool resumed = false;
  const PassRecord fresh = record;
  if (int e = mark.Create(config, base, record); e == plat::kFileExists) {
    // Taken or deleted by a sorter that found it alone; or a notice still
    // being written, which the pass of the message it is about finishes.
    if (mark.Open(config, base, record) != plat::kOk || (mark.valid() && record.phase == PassPhase::kWriting))
      return PassEnd::kDone;
    if (!mark.valid() && AlreadyDistributed(state, base)) {
      // A mark without a record changed nothing, and the message was
      // distributed: the leftover of a notice's name claimed a moment after
      // another sorter had posted that notice.
      mark.Delete();
      return PassEnd::kDone;
    }
    if (!mark.valid() ||
        (record.phase == PassPhase::kRemoved && FileExists(MessageFile(config, base, "MSG")))) {
      // Made and killed before its first record, so nothing was changed; or
      // the mark of a message whose removal was cut short, and a new message
      // has the name.
      record = fresh;
      mark.Write(record);
    } else {
      resumed = true;
    }
  } else if (e != plat::kOk) {
    return LeaveAsIs(config, base, e);
  }
  if (resumed && record.scanning) MakeScanDirectory(config);
  Pass pass{state, base, message, record, resumed};
  return RunPass(pass);
}

PassEnd DistributeNotice(SorterState& state, const ShortString& base, LockedMessage& notice, PassRecord& record) {
  Pass pass{state, base, notice, record};
  return RunPass(pass);
}

}  // namespace sorter
