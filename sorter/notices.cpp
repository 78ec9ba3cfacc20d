#include "sorter/notices.h"

#include <optional>
#include <string>

#include "common/retry_denied.h"
#include "platform/dos_error.h"
#include "platform/message_pump.h"
#include "sorter/address_table.h"
#include "sorter/distribution.h"
#include "sorter/message_files.h"
#include "sorter/sorter_files.h"
#include "sorter/utilities.h"

namespace sorter {
namespace {

// Failing looks at a name (neither taken nor free) in a row before the run
// ends: a store that is missing or unreadable would fail for ever.
constexpr int kNameSearchFailures = 5;

// NewMessageName gives the same name until the clock's next hundredth.
void WaitForTheNextName(const ShortString& name) {
  while (NewMessageName() == name) plat::WaitForMessageOrTimeout(1);
}

PassRecord NoticeRecord(const ShortString& parentBase) {
  PassRecord record;
  record.kind = PassKind::kNotice;
  record.phase = PassPhase::kWriting;
  record.parent = parentBase;
  return record;
}

// A name no message has, chosen in slot and then claimed by creating the
// notice's mark, which stays open: of several sorters that chose the same
// name, one has it and the others go on searching. The choice is in the
// parent's mark before the claim, so that the claim is never lost.
void ClaimNoticeName(NoticeParent& parent, NoticeSlot& slot, PassMark& mark) {
  const SorterConfig& config = parent.state.config;
  int failures = 0;
  for (;;) {
    const ShortString name = NewMessageName();
    const ShortString base = name + ".";
    const ShortString messageName = MessageFile(config, base, "MSG");
    plat::TextFile probe(plat::Dos());
    const int e = ResetText(probe, messageName);
    if (e == plat::kFileNotFound) {
      slot = {NoticeStep::kChosen, name};
      parent.mark.Write(parent.record);
      const int created = mark.Create(config, base, NoticeRecord(parent.base));
      // Taken; or held, or already deleted, by a sorter that found the new
      // mark beside that notice and took it for the leftover of a claim.
      if (created != plat::kOk && created != plat::kFileExists && created != plat::kAccessDenied &&
          created != plat::kFileNotFound)
        CheckFileOperation(created, "Rewrite", MarkFile(config, base));
      // A notice that another sorter posted under the name since the look
      // has let go of its mark, but it keeps its message file.
      if (created == plat::kOk && !FileExists(messageName)) return;
      if (created == plat::kOk) mark.Delete();
      failures = 0;
    } else if (e == plat::kOk) {
      probe.Close();
      failures = 0;
    } else if (++failures == kNameSearchFailures) {
      CheckFileOperation(e, "Reset", messageName);
    }
    WaitForTheNextName(name);
  }
}

void WriteBody(plat::TextFile& message, ShortString body) {
  for (std::size_t cr; (cr = body.find('\r')) != ShortString::npos; body.erase(0, cr + 1))
    message.WriteLine("900 " + body.substr(0, cr));
  message.WriteLine("900 " + body);
}

void WriteNoticeMessage(const SorterConfig& config, const ShortString& base, const ShortString& addressee,
                        const ShortString& subject, const ShortString& body) {
  const ShortString messageName = MessageFile(config, base, "MSG");
  plat::TextFile message(plat::Dos());
  CheckFileOperation(RewriteText(message, messageName), "Rewrite", messageName);
  ShortString admin = config.qelAdmin;
  ShortString to = addressee;
  RewriteAddress(config, to);
  RewriteAddress(config, admin);
  message.WriteLine("101 " + admin);
  message.WriteLine("201 " + to);
  message.WriteLine("241 " + admin);
  message.WriteLine("301 " + subject.str());  // the whole subject: up to 259 characters
  WriteBody(message, body);
  message.Close();
}

// The status file, written as M.$$$ and kept open: the notice's lock once it
// has its final name.
void WriteNoticeStatus(const SorterConfig& config, const ShortString& base, plat::RecordFile& status) {
  const ShortString workName = MessageFile(config, base, "$$$");
  CheckFileOperation(RewriteRecords(status, workName, kExclusive), "Rewrite", workName);
  static constexpr std::uint8_t kRecords[4] = {0, 0, 2, 0};  // record 0, and the two recipients
  status.Write(kRecords, 2);
}

// The notice is posted: its pass begins, holding the status file. Where that
// pass ends is the notice's own affair from here on (its mark keeps it), but
// a run that must stop stops.
PassEnd BeginNoticePass(SorterState& state, const ShortString& base, LockedMessage& notice, PassRecord& record) {
  record.phase = PassPhase::kRouting;
  notice.mark.Write(record);
  return DistributeNotice(state, base, notice, record) == PassEnd::kStopRun ? PassEnd::kStopRun : PassEnd::kDone;
}

// The notice's files are written: its status file takes its final name.
PassEnd Seal(NoticeParent& parent, NoticeSlot& slot, const ShortString& base, LockedMessage& notice,
             PassRecord& record) {
  const SorterConfig& config = parent.state.config;
  slot.step = NoticeStep::kSealing;
  parent.mark.Write(parent.record);
  const ShortString workName = MessageFile(config, base, "$$$");
  CheckFileOperation(RenameFile(workName, MessageFile(config, base, "STA")), "Rename", workName);
  return BeginNoticePass(parent.state, base, notice, record);
}

// The notice of slot that a pass killed while it posted it had got to: its
// mark (record) tells how far. The end of the notice when it was posted (its
// pass is begun, or resumed like any); nothing when it is to be written now,
// under the name it has, or, with slot.step set back, under another.
std::optional<PassEnd> ResumeNotice(NoticeParent& parent, NoticeSlot& slot, LockedMessage& notice,
                                    PassRecord& record) {
  const SorterConfig& config = parent.state.config;
  const ShortString base = slot.name + ".";
  PassMark& mark = notice.mark;
  // A sorter that found the mark alone holds it for a moment. A mark
  // without a record is the claim that the pass made just before its kill.
  const bool opened = RetryWhileDenied([&] { return mark.Open(config, base, record); }) == plat::kOk;
  if (opened && !mark.valid() && slot.step == NoticeStep::kChosen) {
    record = NoticeRecord(parent.base);
    mark.Write(record);
  }
  const bool ours = opened && mark.valid() && record.kind == PassKind::kNotice && record.parent == parent.base;
  const ShortString statusName = MessageFile(config, base, "STA");
  if (ours && record.phase == PassPhase::kWriting) {
    if (slot.step == NoticeStep::kChosen && FileExists(statusName)) {
      // Claimed by the pass that was killed before it could see that another
      // sorter had posted a notice of the same name: that one is not ours.
      mark.Delete();
      slot.step = NoticeStep::kNone;
      return std::nullopt;
    }
    if (slot.step == NoticeStep::kSealing && FileExists(statusName)) {
      // Renamed into place: the notice is posted, its pass has not begun. A
      // sorter that found it holds its status file for a moment.
      if (RetryWhileDenied([&] { return ResetRecords(notice.status, statusName, kExclusive); }) != plat::kOk)
        return PassEnd::kLeftAsIs;  // the mark of the message stays: the next run goes on
      return BeginNoticePass(parent.state, base, notice, record);
    }
    return std::nullopt;  // not posted: its files are written again under the name it has
  }
  mark.Close();
  // Posted, and its pass is over, or under way: resumed like any.
  if (ours) return SortMessage(parent.state, base) == PassEnd::kStopRun ? PassEnd::kStopRun : PassEnd::kDone;
  if (slot.step == NoticeStep::kSealing) return PassEnd::kDone;
  // Chosen, never claimed: another name, and a record of its own, not what
  // the mark under this name held.
  slot.step = NoticeStep::kNone;
  record = NoticeRecord(parent.base);
  return std::nullopt;
}

}  // namespace

PassEnd PostNotice(NoticeParent& parent, NoticeSlot& slot, const ShortString& addressee, const ShortString& subject,
                   const ShortString& body) {
  LockedMessage notice;
  PassRecord record = NoticeRecord(parent.base);
  if (slot.step != NoticeStep::kNone)
    if (const std::optional<PassEnd> end = ResumeNotice(parent, slot, notice, record)) return *end;
  if (slot.step == NoticeStep::kNone) ClaimNoticeName(parent, slot, notice.mark);
  const ShortString base = slot.name + ".";
  const SorterConfig& config = parent.state.config;
  WriteNoticeMessage(config, base, addressee, subject, body);
  WriteNoticeStatus(config, base, notice.status);
  return Seal(parent, slot, base, notice, record);
}

PassEnd PostDeliveryFailure(NoticeParent& parent) {
  const PassRecord& record = parent.record;
  return PostNotice(parent, parent.record.failure, record.sender, "Delivery Failure: " + record.subject,
                    "No route found to local post office:" + record.noRouteList);
}

}  // namespace sorter
