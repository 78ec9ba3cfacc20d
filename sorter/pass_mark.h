// The mark of a pass: M.PAS beside the message in GATES\FILES, a file of the
// sorter's own that no gate reads. A pass makes it before its first change
// and deletes it after its last step, and keeps in it what a later sorter
// needs to finish the pass when this one is killed: how far the recipients
// are routed, what is being counted down, how far each notice and the
// removal have come. A sorter that takes the lock of a marked message (its
// status file, opened exclusively) resumes the pass instead of starting one.
//
// A mark is only ever appended to, each change in one write: first a whole
// record, then the routing's progress (a 16-bit line number for each index
// entry written) and each later record, which takes the place of the one
// before. A kill that cuts a write short leaves a part of the last item,
// which a reader recognises as not whole: the mark then reads as it was
// before that write, and the next holder cuts the part off before it
// appends. Only the holder of the message's lock reads or writes the mark,
// and it holds the mark open as long as it works on it: every other open of
// a mark is exclusive, so a sorter that finds one alone can tell whether its
// pass is running.
#pragma once

#include <cstdint>

#include "platform/record_file.h"
#include "sorter/sorter_state.h"

namespace sorter {

enum class PassKind : std::uint8_t {
  kSort = 1,    // a message of the store
  kNotice = 2,  // a notice of the sorter's own: no notice is ever posted about it
};

enum class PassPhase : std::uint8_t {
  kWriting = 1,  // a notice whose files are being written: the pass of the message it is about goes on with it
  kRouting,      // the recipients are being routed; routed is the last line whose index entry is written
  kCounting,     // routing is over; the counter is being lowered from before by noRoute
  kCounted,      // the counter is down; the notices are being posted
  kRemoving,     // nothing is outstanding: the attachment files, then the message file, are being deleted
  kRemoved,      // the message file is gone; the status file and the mark follow
};

// How far one notice of a pass has come.
enum class NoticeStep : std::uint8_t {
  kNone = 0,
  kChosen,   // name is chosen; its mark may be there, its status file is not
  kSealing,  // its files are written; its status file is being renamed into place
};

struct NoticeSlot {
  NoticeStep step = NoticeStep::kNone;
  ShortString name;  // "QELxxxxx"
};

struct PassRecord {
  PassKind kind = PassKind::kSort;
  bool scanning = false;  // the attachments go through the site's scanner
  PassPhase phase = PassPhase::kRouting;
  std::uint16_t routed = 0;
  std::int16_t before = 0;   // the counter just before the pass lowers it
  std::int16_t noRoute = 0;  // recipients without a gate
  NoticeSlot alert;          // the virus alert about the message
  NoticeSlot failure;        // the delivery failure notice to its sender
  ShortString parent;        // a notice's: the base of the message it is about
  ShortString sender;        // the 101 value
  ShortString subject;       // the 301 value
  ShortString noRouteList;   // each address without a gate, preceded by a carriage return
  ShortString infected;      // each attachment the scanner found infected: its name and the build's mark
};

class PassMark {
 public:
  // Creates the mark of base and writes record into it: 0, 80 when the base
  // has a mark already, or the code of the failure.
  int Create(const SorterConfig& config, const ShortString& base, const PassRecord& record);
  // Opens the mark of base and reads it: 0; 2 when there is none, 5 while
  // another sorter holds it. A mark that holds no whole record (its pass was
  // killed between making it and writing it) reads as valid() false. What
  // follows the last whole item is cut off.
  int Open(const SorterConfig& config, const ShortString& base, PassRecord& record);
  bool valid() const { return valid_; }
  bool IsOpen() const { return file_.IsOpen(); }

  // The record in place of the one there (appended); the routing's progress
  // goes with it.
  void Write(const PassRecord& record);
  // record.routed := line, appended.
  void WriteRouted(std::uint16_t line);
  // The pass is over: the mark goes, then the file is let go.
  void Delete();
  void Close();

 private:
  // Appends bytes in one write.
  void Append(const std::uint8_t* bytes, std::size_t size);

  plat::RecordFile file_{plat::Dos(), 1};
  ShortString name_;
  std::int64_t size_ = 0;  // the bytes of the whole items, where the next one goes
  bool valid_ = false;
};

// GATES\FILES\M.PAS.
ShortString MarkFile(const SorterConfig& config, const ShortString& base);

}  // namespace sorter
