// PRIVRESET: sets the two reset fields of every mailbox record of
// GATES\PRIV.DB, record 0 apart, back to -1. It runs in the installation
// directory, takes no arguments and shows nothing when it succeeds. The first
// file operation that fails ends it with the run-time error report, its code
// being the exit status; records written back until then stay reset.
#include <cstdint>
#include <string>

#include "common/group_record.h"
#include "common/version_resources.h"
#include "platform/file_services.h"
#include "platform/io_error.h"
#include "platform/program_info.h"
#include "platform/program_startup.h"
#include "platform/record_file.h"

QEL_EMBED_VERSION_RESOURCE(kPrivresetVersionText);

namespace {

constexpr const char* kMailboxDatabase = "GATES\\PRIV.DB";

constexpr char kUsage[] =
    "Usage: privreset\n"
    "Sets two fields of every record of GATES\\PRIV.DB but the first back to -1. Run it in\n"
    "the gateway's installation directory; it takes no parameters and shows nothing when\n"
    "it succeeds.\n"
    "\n"
    "Files, below the current directory:\n"
    "  GATES\\PRIV.DB  the mailbox database\n"
    "\n"
    "Environment:\n"
    "  QEL_DRIVES  the drive map, LETTER=HOSTDIR[:FLAGS];... (see the README)\n"
    "\n"
    "Exit status:\n"
    "  0  every record was reset\n"
    "  N  the DOS I/O code of the failure that ended it, reported as \"Runtime error N at ...\"\n"
    "     on standard error: 3 without GATES, 2 without PRIV.DB, 5 when the file is\n"
    "     read-only or another program holds it; records reset before it stay reset\n";

void ResetMailboxRecords() {
  plat::RecordFile file(plat::Dos(), GroupRecord::kSize);
  plat::CheckIo(file.Reset(kMailboxDatabase), std::string("Reset(") + kMailboxDatabase + ")");
  // Record numbers are 64-bit, so that a file of any size is reset in full;
  // a partial record at the end is not one and stays as it is.
  const std::int64_t records = file.FileSize();
  GroupRecord record;
  for (std::int64_t i = 1; i < records; ++i) {
    file.Seek(i);
    file.Read(record.bytes.data());
    for (std::size_t offset : kResetFieldOffsets) record.SetInteger(offset, 2, -1);
    file.Seek(i);
    file.Write(record.bytes.data());
  }
  file.Close();
}

}  // namespace

int main(int argc, char** argv) {
  if (plat::AnswerInfoRequest(argc, argv, {kUsage, kPrivresetVersionText})) return 0;
  plat::StartProgram(argc, argv, plat::CodePage::kOem850);  // its parameters are ignored
  try {
    ResetMailboxRecords();
  } catch (const plat::RuntimeIoError& error) {
    return plat::ReportRuntimeError(error);
  }
  return 0;
}
