#include "sorter/notices.h"

#include <string>

#include "platform/dos_error.h"
#include "platform/message_pump.h"
#include "sorter/address_table.h"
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

// A name no message has, claimed by creating its status file, which stays
// open as the notice's lock: of several sorters that chose the same name, one
// has it and the others go on searching.
ShortString ClaimNoticeName(const SorterConfig& config, plat::RecordFile& status) {
  int failures = 0;
  for (;;) {
    const ShortString name = NewMessageName();
    const ShortString base = name + ".";
    const ShortString messageName = MessageFile(config, base, "MSG");
    plat::TextFile probe(plat::Dos());
    const int e = ResetText(probe, messageName);
    if (e == plat::kFileNotFound) {
      const ShortString statusName = MessageFile(config, base, "STA");
      const int created = CreateNewRecords(status, statusName, kExclusive);
      if (created == plat::kOk) return name;
      if (created != plat::kFileExists) CheckFileOperation(created, "Rewrite", statusName);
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

}  // namespace

PassEnd PostNotice(SorterState& state, const ShortString& addressee, const ShortString& subject,
                   const ShortString& body) {
  const SorterConfig& config = state.config;
  plat::RecordFile status(plat::Dos(), 2);
  const ShortString base = ClaimNoticeName(config, status) + ".";
  static constexpr std::uint8_t kRecords[4] = {0, 0, 2, 0};  // record 0, and the two recipients below
  status.Write(kRecords, 2);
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
  return DistributeMessage(state, base, status);
}

PassEnd PostDeliveryFailure(SorterState& state) {
  return PostNotice(state, state.messageSender, "Delivery Failure: " + state.messageSubject,
                    "No route found to local post office:" + state.noRouteList);
}

}  // namespace sorter
