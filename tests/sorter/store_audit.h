// A store of many messages for runs of several sorters at once, killed or
// not, and the audit of what they leave behind: every recipient's index
// entries, every notice, every counter, every file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/sorter/gateway_tree.h"

namespace sorter_testing {

// The gates of the store: gate g serves gN.example in GATES\Gg. The
// administrator is served by gate 0, every sender by gate 1.
inline constexpr int kAuditGates = 10;

// What a pass of an earlier build may have left beside a message: a mark in
// that build's layout (one record, written over in place, and line numbers).
enum class LeftoverMark {
  kEarlierMessage,  // a message of the same name whose removal was cut short when its message file was gone
  kTorn,            // the beginning of a first record: a pass killed while it wrote it
  kHalfRouted,      // a pass killed in its routing: the index entry of the message's first routable line
                    // recorded, that of the next one written and not yet recorded
};
inline constexpr LeftoverMark kLeftoverMarks[] = {LeftoverMark::kEarlierMessage, LeftoverMark::kTorn,
                                                  LeftoverMark::kHalfRouted};

struct AuditFigures {
  long deliveries = 0;         // index entries the recipients must have
  long lost = 0;               // of them, missing
  long doubled = 0;            // entries beyond them
  long notices = 0;            // notices the messages must give
  long noticesLost = 0;
  long noticesDoubled = 0;     // beyond them: a second one, or one that no message gives
  long noticeDeliveries = 0;   // the notices' own index entries
  long noticeDeliveriesWrong = 0;
  long countersWrong = 0;      // status files with another counter, or there when gone, or gone when there
  long leftOver = 0;           // files no finished run leaves: work files, marks, flag files, half messages
  std::vector<std::string> faults;  // the first few, described

  bool Clean() const {
    return lost + doubled + noticesLost + noticesDoubled + noticeDeliveriesWrong + countersWrong + leftOver == 0;
  }
  AuditFigures& operator+=(const AuditFigures& other);
};

// The first few faults, a line each.
std::string Describe(const AuditFigures& figures);

class AuditedStore {
 public:
  // An empty store whose INI file has the ten gates.
  explicit AuditedStore(const GatewayTree& tree);
  // Fills the store with messages of one to three recipients, often two for
  // one gate, about one in ten without a gate; one in five with an attachment
  // file; one in twenty whose every recipient lacks a gate, so that it is
  // removed.
  AuditedStore(const GatewayTree& tree, int messages, unsigned seed);

  // A message from sender@g1.example to each address (gN.example goes to
  // gate N, any other domain has no gate), with an attachment file or not.
  void Add(const std::vector<std::string>& recipients, bool attachment);
  // Leaves a mark beside message m (in the order of Add): the message is to
  // be distributed all the same, each recipient once.
  void LeaveMark(int m, LeftoverMark kind) const;
  // Leaves a mark beside every n-th message, the kinds in turn.
  void LeaveMarks(int every) const;

  // What the tree holds against what the sorters must have left once every
  // message is sorted.
  AuditFigures Audit() const;

 private:
  struct Expected {
    std::string base;
    std::map<int, std::vector<std::int16_t>> linesPerGate;  // gate -> recipient line numbers
    int outstanding = 0;                                    // after the distribution
    std::vector<std::string> attachments;
    std::string notice;  // the delivery failure notice it must give, empty for none
  };

  const GatewayTree& tree_;
  std::vector<Expected> messages_;
};

}  // namespace sorter_testing
