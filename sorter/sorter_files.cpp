#include "sorter/sorter_files.h"

#include "common/retry_denied.h"
#include "platform/dos_error.h"
#include "sorter/build.h"

namespace sorter {
namespace {

// Cuts at the NUL before converting, so that "A.MSG", a NUL and "X" reach DOS as the converted
// "A.MSG".
ShortString ToDos(const ShortString& name) { return ToDosName(NameUpToNul(name)); }

}  // namespace

ShortString NameUpToNul(const ShortString& name) {
  const std::size_t nul = name.find('\0');
  return nul == ShortString::npos ? name : name.substr(0, nul);
}

int ResetText(plat::TextFile& file, const ShortString& name, plat::OpenMode mode) {
  return file.Reset(ToDos(name), mode);
}

int ResetIniFile(plat::TextFile& file, const ShortString& name) {
  // Opened for every recipient: the wait's clock is looked at only once an
  // open is denied.
  const int e = ResetText(file, name);
  // A missing file returns its code at once, which lets LoadSorterConfig go on to the next INI
  // name without a wait.
  return e == plat::kAccessDenied ? RetryWhileDenied([&] { return ResetText(file, name); }) : e;
}

int RewriteText(plat::TextFile& file, const ShortString& name) { return file.Rewrite(ToDos(name)); }

int ResetRecords(plat::RecordFile& file, const ShortString& name, plat::OpenMode mode) {
  return file.Reset(ToDos(name), mode);
}

int RewriteRecords(plat::RecordFile& file, const ShortString& name, plat::OpenMode mode) {
  return file.Rewrite(ToDos(name), mode);
}

int OpenOrCreateRecords(plat::RecordFile& file, const DosName& name, plat::OpenMode mode) {
  return file.OpenOrCreate(name.name, mode);
}

int OpenFile(plat::DosFile& file, const ShortString& name, plat::OpenMode mode) {
  return plat::Dos().Open(ToDos(name), mode, file);
}

int CreateNewFile(plat::DosFile& file, const ShortString& name, plat::OpenMode mode) {
  return plat::Dos().CreateNew(ToDos(name), mode, file);
}

int CreateNewRecords(plat::RecordFile& file, const ShortString& name, plat::OpenMode mode) {
  return file.RewriteNew(ToDos(name), mode);
}

int DeleteFile(const ShortString& name) { return plat::Dos().Delete(ToDos(name)); }

int ReplaceFile(const ShortString& from, const ShortString& to) {
  return plat::Dos().Replace(ToDos(from), ToDos(to));
}

int RenameFile(const ShortString& from, const ShortString& to) {
  return plat::Dos().Rename(ToDos(from), ToDos(to));
}

int MakeDirectory(const ShortString& name) { return plat::Dos().MakeDirectory(ToDos(name)); }

int MakeDirectory(const DosName& name) { return plat::Dos().MakeDirectory(name.name); }

bool FileExists(const ShortString& name) { return plat::Dos().Exists(ToDos(name)); }

bool FileExists(const DosName& name) { return plat::Dos().Exists(name.name); }

int FindFirst(const ShortString& pattern, std::uint8_t attributeMask, plat::FindState& search, ShortString& found) {
  const int e = plat::Dos().FindFirst(ToDos(pattern), attributeMask, search);
  // Written only on success: after a failed search the caller's found still holds its earlier
  // value.
  if (e == plat::kOk) found = FromDosName(search.found.name);
  return e;
}

int FindNext(plat::FindState& search, ShortString& found) {
  const int e = plat::Dos().FindNext(search);
  if (e == plat::kOk) found = FromDosName(search.found.name);
  return e;
}

int CurrentDirectory(ShortString& directory) {
  ShortString dos;
  const int e = plat::Dos().GetCurrentDirectory(0, dos);
  // The answer goes to a local string first, so a failure leaves the caller's directory unchanged.
  if (e == plat::kOk) directory = FromDosName(dos);
  return e;
}

}  // namespace sorter
