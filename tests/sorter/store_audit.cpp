/*
 * Builds a store of messages whose correct outcome is known beforehand, then compares the disk
 * with it after the sorters have run. The constructors write the INI file, and Add writes a
 * message and records in messages_ what is due for it: index entries, final counter, attachments
 * and notice. LeaveMark and LeaveMarks put the remains of an interrupted pass beside messages
 * already added, so they belong between the adding and the run. Audit comes last; it changes
 * nothing on disk and returns its figures with the first few faults in words.
 */
#include "tests/sorter/store_audit.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace sorter_testing {
namespace {

// The notice about a message: from the administrator (gate 0) to the
// sender (gate 1), with the administrator in copy.
std::string Notice(int message, const std::vector<std::string>& lost) {
  std::vector<std::string> lines = {"101 postmaster@g0.example", "201 sender@g1.example", "241 postmaster@g0.example",
                                    "301 Delivery Failure: message " + std::to_string(message),
                                    "900 No route found to local post office:"};
  for (const std::string& address : lost) lines.push_back("900 " + address);
  return CrLf(lines);
}

// The format must take exactly one int: "M%07d." with 12 gives "M0000012.". Longer results are cut
// to 31 characters.
std::string Name(const char* format, int n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, n);
  return buffer;
}

std::string IndexOf(int gate, const std::string& base) { return "GATES/G" + std::to_string(gate) + "/" + base + "IDX"; }

// Low byte first, whatever the host's byte order: 300 is written as 2C 01.
void Put16(std::string& bytes, int value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// A record of a mark as the earlier build wrote it: its length, version 1,
// kind (1, a message), scanning (0), phase, the line routed, the counter
// before, the recipients without a gate, the two notices' steps; then the
// strings alert, failure, parent, sender, subject, the addresses without a
// gate and the attachments infected, each behind its length.
struct EarlierRecord {
  int phase = 2;  // 2 routing, 6 removed
  int routed = 0, before = 0, noRoute = 0;
  int alertStep = 0, failureStep = 0;
  // Encoded writes no count of the strings, so there must be seven of them, empty or not.
  std::vector<std::string> strings = std::vector<std::string>(7);
};

std::string Encoded(const EarlierRecord& r) {
  std::string bytes;
  // Room for the length, which is filled in at the end and includes these two bytes. A record with
  // seven empty strings takes 2 + 4 + 6 + 2 + 7 = 21 bytes.
  Put16(bytes, 0);
  for (int value : {1, 1, 0, r.phase}) bytes.push_back(static_cast<char>(value));
  for (int value : {r.routed, r.before, r.noRoute}) Put16(bytes, value);
  for (int value : {r.alertStep, r.failureStep}) bytes.push_back(static_cast<char>(value));
  // The length is a single byte, so a string may have at most 255 characters.
  for (const std::string& text : r.strings) bytes.append(1, static_cast<char>(text.size())).append(text);
  bytes[0] = static_cast<char>(bytes.size() & 0xFF);
  bytes[1] = static_cast<char>(bytes.size() >> 8);
  return bytes;
}

}  // namespace

AuditFigures& AuditFigures::operator+=(const AuditFigures& other) {
  deliveries += other.deliveries;
  lost += other.lost;
  doubled += other.doubled;
  notices += other.notices;
  noticesLost += other.noticesLost;
  noticesDoubled += other.noticesDoubled;
  noticeDeliveries += other.noticeDeliveries;
  noticeDeliveriesWrong += other.noticeDeliveriesWrong;
  countersWrong += other.countersWrong;
  leftOver += other.leftOver;
  // Only the texts stop at ten; the counts above go on growing, so a figure can be higher than the
  // faults listed.
  for (const std::string& f : other.faults)
    if (faults.size() < 10) faults.push_back(f);
  return *this;
}

std::string Describe(const AuditFigures& figures) {
  std::string text;
  for (const std::string& f : figures.faults) text += f + "\n";
  return text;
}

// Notices go to addresses at gates 0 and 1, so kAuditGates has to be at least two.
AuditedStore::AuditedStore(const GatewayTree& tree) : tree_(tree) {
  std::vector<std::string> ini = {"[General]", "QELADMIN=postmaster@g0.example", ""};
  for (int g = 0; g < kAuditGates; ++g) {
    ini.push_back("[GATE" + std::to_string(g) + "]");
    ini.push_back("DIR=GATES\\G" + std::to_string(g));
    ini.push_back("GATENAME=g" + std::to_string(g) + ".example");
    ini.push_back("");
  }
  tree.WriteIni(ini);
}

AuditedStore::AuditedStore(const GatewayTree& tree, int messages, unsigned seed) : AuditedStore(tree) {
  // The standard fixes the sequence of mt19937, and the remainders taken from it don't depend on
  // the library, so a seed gives the same store everywhere. One draw more or less changes all that
  // follows it.
  std::mt19937 random(seed);
  for (int m = 0; m < messages; ++m) {
    const int count = 1 + static_cast<int>(random() % 3);
    // About one message in twenty has no recipient with a gate. Nothing stays outstanding for it,
    // so it must be removed once its notice is written.
    const bool noGateAtAll = random() % 20 == 0;
    int gate = static_cast<int>(random() % kAuditGates);
    std::vector<std::string> recipients;
    for (int r = 0; r < count; ++r) {
      // Keeping the gate about half the time gives messages with several entries in one index
      // file, where a lost or doubled entry is easiest to miss.
      if (r > 0 && random() % 2 != 0) gate = static_cast<int>(random() % kAuditGates);  // else the same gate again
      const bool lost = noGateAtAll || random() % 10 == 0;
      // Built piece by piece: GCC 12 at -O3 takes "literal" + a temporary for an overlapping copy.
      std::string address = lost ? "lost" : "user";
      address.append(std::to_string(r)).append("@");
      address.append(lost ? std::string("nowhere") : std::string("g").append(std::to_string(gate)));
      recipients.push_back(address.append(".example"));
    }
    Add(recipients, random() % 5 == 0);
  }
}

void AuditedStore::Add(const std::vector<std::string>& recipients, bool attachment) {
  const int m = static_cast<int>(messages_.size());
  Expected expected;
  expected.base = Name("M%07d.", m);
  std::vector<std::string> lines = {"101 sender@g1.example"};
  std::vector<std::string> lost;
  for (const std::string& address : recipients) {
    lines.push_back("201 " + address);
    const std::size_t at = address.find("@g");
    if (at == std::string::npos || !address.ends_with(".example")) {
      lost.push_back(address);
      continue;
    }
    const int gate = std::stoi(address.substr(at + 2));
    expected.linesPerGate[gate].push_back(static_cast<std::int16_t>(lines.size()));
    ++expected.outstanding;
  }
  lines.push_back("301 message " + std::to_string(m));
  if (!lost.empty()) expected.notice = Notice(m, lost);
  if (attachment) {
    expected.attachments.push_back(Name("A%07d.DAT", m));
    lines.push_back("801 report.txt");
    lines.push_back("802 " + expected.attachments.back());
    tree_.Write("GATES/FILES/" + expected.attachments.back(), "attachment");
  }
  lines.push_back("900 text");
  // The counter starts with the recipients that have no gate included. With three recipients and
  // one of them lost it starts at 3, and Audit expects 2 after the run.
  tree_.WriteMessage(expected.base, lines, static_cast<std::int16_t>(recipients.size()));
  messages_.push_back(std::move(expected));
}

void AuditedStore::LeaveMark(int m, LeftoverMark kind) const {
  const Expected& message = messages_.at(static_cast<std::size_t>(m));
  std::string mark;
  if (kind == LeftoverMark::kHalfRouted) {
    std::vector<std::pair<std::int16_t, int>> routable;  // line, gate
    for (const auto& [gate, lines] : message.linesPerGate)
      for (std::int16_t line : lines) routable.emplace_back(line, gate);
    // linesPerGate is grouped by gate, but a pass goes through the lines in order, so its first
    // two entries are found by line number.
    std::sort(routable.begin(), routable.end());
    if (routable.size() > 2) routable.resize(2);
    for (const auto& [line, gate] : routable) {
      // Read again for each entry, so that two recipients of one gate end up in the same file.
      std::vector<std::int16_t> held = tree_.Index(IndexOf(gate, message.base));
      held.push_back(line);
      tree_.Write(IndexOf(gate, message.base), testing_support::Records16(held));
    }
    mark = Encoded(EarlierRecord{});
    if (routable.size() == 2) Put16(mark, routable.front().first);
  } else {
    // A finished record about another message with its own sender and lost addresses. Taken for
    // progress of the message beside it, it would lose entries or bring a notice that Audit does
    // not know.
    EarlierRecord earlier{.phase = 6, .before = 3, .noRoute = 2, .failureStep = 2};
    earlier.strings = {"", "QELAAAAB", "", "someone.else@g1.example", "an earlier message of the same name", 
                       "\rfirst.lost@nowhere.example\rsecond.lost@nowhere.example", ""};
    mark = Encoded(earlier);
    // Nine bytes end in the middle of the counter field, well short of the length the record
    // states.
    if (kind == LeftoverMark::kTorn) mark.resize(9);
  }
  tree_.Write("GATES/FILES/" + message.base + "PAS", mark);
}

void AuditedStore::LeaveMarks(int every) const {
  // The kinds take turns: with every at 3, messages 0, 3 and 6 get the first, second and third
  // kind, starting over when the list ends. every must be positive or the loop does not end.
  for (int m = 0, kind = 0; m < static_cast<int>(messages_.size()); m += every, ++kind)
    LeaveMark(m, kLeftoverMarks[kind % std::size(kLeftoverMarks)]);
}

AuditFigures AuditedStore::Audit() const {
  AuditFigures f;
  auto fault = [&f](const std::string& text) {
    if (f.faults.size() < 10) f.faults.push_back(text);
  };
  std::set<std::string> accounted = {"QEL3.INI", "UNIX.ICV", "UNIX.OCV"};
  auto account = [&](const std::string& file) {
    if (tree_.Exists(file)) accounted.insert(file);
  };
  std::map<std::string, int> noticesDue;
  for (const Expected& m : messages_) {
    for (int g = 0; g < kAuditGates; ++g) {
      const std::string index = IndexOf(g, m.base);
      const auto it = m.linesPerGate.find(g);
      const std::vector<std::int16_t> due = it == m.linesPerGate.end() ? std::vector<std::int16_t>{} : it->second;
      // A multiset, because the same line may be there twice. With 2 and 4 due and 2 and 2 held,
      // one 2 is matched, 4 is lost and the other 2 counts as doubled. Gates with nothing due are
      // looked at too.
      std::multiset<std::int16_t> held;
      for (std::int16_t line : tree_.Index(index)) held.insert(line);
      f.deliveries += static_cast<long>(due.size());
      for (std::int16_t line : due) {
        const auto at = held.find(line);
        if (at == held.end()) {
          ++f.lost;
          fault(index + ": line " + std::to_string(line) + " lost");
        } else {
          held.erase(at);
        }
      }
      if (!held.empty()) fault(index + ": " + std::to_string(held.size()) + " entries too many");
      f.doubled += static_cast<long>(held.size());
      account(index);
    }
    const bool removed = m.outstanding == 0;
    const int outstanding = tree_.Outstanding(m.base);
    // Outstanding gives -1 for a message whose status file is gone, which is right only if no
    // recipient had a gate. The message file must be gone in the same case and present otherwise.
    if (outstanding != (removed ? -1 : m.outstanding) || tree_.Exists("GATES/FILES/" + m.base + "MSG") == removed) {
      ++f.countersWrong;
      fault(m.base + ": counter " + std::to_string(outstanding) + ", " + std::to_string(m.outstanding) + " due");
    }
    for (const std::string& a : m.attachments) {
      if (tree_.Exists("GATES/FILES/" + a) == removed) {
        ++f.countersWrong;
        fault(a + (removed ? " stayed" : " is gone"));
      }
      account("GATES/FILES/" + a);
    }
    account("GATES/FILES/" + m.base + "MSG");
    account("GATES/FILES/" + m.base + "STA");
    if (!m.notice.empty()) ++noticesDue[m.notice];
  }
  // Summed before the loop below, which counts these numbers down.
  for (const auto& [notice, due] : noticesDue) f.notices += due;
  for (const std::string& base : tree_.NoticeBases()) {
    const std::string message = "GATES/FILES/" + base + "MSG";
    const std::string text = tree_.Read(message);
    // A text that no message is due starts at 0 and drops to -1, so a garbled notice is counted
    // here, and the one it replaced as lost further down.
    if (--noticesDue[text] < 0) {
      ++f.noticesDoubled;
      fault(message + ": a notice too many:\n" + text);
    }
    if (tree_.Outstanding(base) != 2) {
      ++f.countersWrong;
      fault(message + ": notice counter " + std::to_string(tree_.Outstanding(base)));
    }
    // To the sender (line 2, gate 1) and the administrator (line 3, gate 0).
    for (const auto& [gate, line] : {std::pair{1, 2}, std::pair{0, 3}}) {
      ++f.noticeDeliveries;
      const std::vector<std::int16_t> held = tree_.Index(IndexOf(gate, base));
      if (held != std::vector<std::int16_t>{static_cast<std::int16_t>(line)}) {
        ++f.noticeDeliveriesWrong;
        std::string entries;
        for (std::int16_t entry : held) entries.append(" ").append(std::to_string(entry));
        fault(IndexOf(gate, base) + ": entries" + entries + ", of the notice\n" + text);
      }
      account(IndexOf(gate, base));
    }
    account(message);
    account("GATES/FILES/" + base + "STA");
  }
  // What is still above zero was never found; the negative ones have been counted as doubled
  // already.
  for (const auto& [notice, missing] : noticesDue) {
    if (missing <= 0) continue;
    f.noticesLost += missing;
    fault("notice lost:\n" + notice);
  }
  // Marks are never accounted for, so a .PAS file that outlives the run shows up here, as does any
  // temporary file.
  for (const std::string& file : tree_.Files()) {
    if (accounted.contains(file)) continue;
    ++f.leftOver;
    fault(file + " left over");
  }
  return f;
}

}  // namespace sorter_testing
