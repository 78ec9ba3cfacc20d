#include "common/gateway_databases.h"

#include <array>
#include <string>

#include "common/file_probe.h"
#include "common/file_utilities.h"
#include "common/gemevar.h"
#include "common/time_helpers.h"
#include "platform/file_services.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/io_error.h"

namespace {

// The integer fields of the first records, as far as they are not zero.
struct FirstRecordField {
  std::size_t offset;
  std::size_t count;  // of consecutive integers
  std::size_t width;  // bytes of each
  std::int32_t mailbox;  // in PRIV.DB
  std::int32_t group;    // in GROUP.DB
};

// The row {378, 5, 4, -1, -1} sets five 32-bit integers, at 378, 382, 386, 390 and 394, to -1 in
// both databases. A field that starts with a value other than zero needs a row here.
constexpr FirstRecordField kFirstRecordFields[] = {
    {370, 1, 4, -1, -1}, {374, 1, 4, -1, 0},  {378, 5, 4, -1, -1}, {419, 1, 4, -1, -1}, {467, 2, 1, 255, 0},
    {470, 1, 1, 255, 0}, {475, 5, 4, -1, 0},  {495, 6, 2, -1, 0},  {507, 6, 1, 1, 0},
};

constexpr std::size_t kSideRecordSize = 256;  // PRIV.INT and PRIV.QEL

// The pointer to member selects the table column, so both databases share this loop.
GroupRecord FirstRecord(std::int32_t FirstRecordField::*column, std::uint32_t created) {
  GroupRecord record;
  for (const FirstRecordField& field : kFirstRecordFields)
    for (std::size_t i = 0; i < field.count; ++i)
      record.SetInteger(field.offset + i * field.width, field.width, field.*column);
  record.SetInteger(kCreatedOffset, 4, static_cast<std::int32_t>(created));
  return record;
}

// A database appears whole or not at all: it is written beside its place
// and renamed into it, so that a run killed while it writes one leaves none,
// which the next run makes.
void WriteOneRecord(const ShortString& path, const void* record, std::size_t size) {
  const std::string place = "Rewrite(" + path.str() + ")";
  plat::DosFile file;
  plat::CheckIo(plat::Win32().CreateReplacement(path, plat::kCopyReplacementBase, file), place);
  UnfinishedReplacement unfinished(file);
  std::size_t put = 0;
  plat::CheckIo(file.Write(record, size, put), place);
  if (put < size) plat::ThrowIoError(plat::kWriteFault, place);  // the disk is full
  plat::CheckIo(plat::Win32().Replace(file, path), place);
  unfinished.Done();
  plat::CheckIo(file.Close(), "Close(" + path.str() + ")");
}

}  // namespace

GroupRecord NewGroupRecord(std::uint32_t created) {
  GroupRecord record = FirstRecord(&FirstRecordField::group, created);
  record.SetText(kGroupNameOffset, kGroupNameSize, " Default Group");
  return record;
}

GroupRecord NewMailboxRecord(std::uint32_t created) { return FirstRecord(&FirstRecordField::mailbox, created); }

void CreateGatewayDatabases() {
  const ShortString gates = InstallDir + "\\GATES";
  if (ProbeFile(gates + "\\GROUP.DB", false, true) != 0) {
    ForceDirectory(gates + "\\FILES", true);
    WriteOneRecord(gates + "\\GROUP.DB", NewGroupRecord(NowAsDosDateTime()).bytes.data(), GroupRecord::kSize);
  }
  if (ProbeFile(gates + "\\PRIV.DB", false, true) != 0) {
    ForceDirectory(gates + "\\FILES", false);
    // PRIV.DB last: once it is there, so are the two that belong to it.
    const std::array<std::uint8_t, kSideRecordSize> zeros{};
    WriteOneRecord(gates + "\\PRIV.INT", zeros.data(), zeros.size());
    WriteOneRecord(gates + "\\PRIV.QEL", zeros.data(), zeros.size());
    WriteOneRecord(gates + "\\PRIV.DB", NewMailboxRecord(NowAsDosDateTime()).bytes.data(), GroupRecord::kSize);
  }
}
