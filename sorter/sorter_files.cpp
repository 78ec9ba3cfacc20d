#include "sorter/sorter_files.h"

#include "platform/dos_error.h"
#include "sorter/build.h"

namespace sorter {

int ResetText(plat::TextFile& file, const ShortString& name, plat::OpenMode mode) {
  return file.Reset(ToDosName(name), mode);
}

int RewriteText(plat::TextFile& file, const ShortString& name) { return file.Rewrite(ToDosName(name)); }

int ResetRecords(plat::RecordFile& file, const ShortString& name, plat::OpenMode mode) {
  return file.Reset(ToDosName(name), mode);
}

int RewriteRecords(plat::RecordFile& file, const ShortString& name, plat::OpenMode mode) {
  return file.Rewrite(ToDosName(name), mode);
}

int OpenFile(plat::DosFile& file, const ShortString& name, plat::OpenMode mode) {
  return plat::Dos().Open(ToDosName(name), mode, file);
}

int CreateNewFile(plat::DosFile& file, const ShortString& name, plat::OpenMode mode) {
  return plat::Dos().CreateNew(ToDosName(name), mode, file);
}

int CreateNewRecords(plat::RecordFile& file, const ShortString& name, plat::OpenMode mode) {
  return file.RewriteNew(ToDosName(name), mode);
}

int DeleteFile(const ShortString& name) { return plat::Dos().Delete(ToDosName(name)); }

int MakeDirectory(const ShortString& name) { return plat::Dos().MakeDirectory(ToDosName(name)); }

bool FileExists(const ShortString& name) { return plat::Dos().Exists(ToDosName(name)); }

int FindFirst(const ShortString& pattern, std::uint8_t attributeMask, plat::FindState& search, ShortString& found) {
  const int e = plat::Dos().FindFirst(ToDosName(pattern), attributeMask, search);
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
  if (e == plat::kOk) directory = FromDosName(dos);
  return e;
}

}  // namespace sorter
