// What the file services do alike on every host: the names of programs, the
// two sets of services, the calls that are the name space's own, and the DOS
// rules of the calls that the host then carries out (file_services_host.h).
#include "platform/file_services.h"

#include <cctype>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/drive_map.h"
#include "platform/file_services_host.h"

namespace plat {
namespace {

// The three letters after a name's final ".", upper-cased; empty for a name
// without such an extension.
std::string UpperExtension(std::string_view name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return {};
  std::string ext(name.substr(name.size() - 3));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

bool IsProgramName(std::string_view name) {
  const std::string ext = UpperExtension(name);
  return ext == "EXE" || ext == "COM" || ext == "BAT";
}

bool IsBatchName(std::string_view name) { return UpperExtension(name) == "BAT"; }

const FileServices& Dos() {
  static constexpr FileServices services(CodePage::kOem850);
  return services;
}

const FileServices& Win32() {
  static constexpr FileServices services(CodePage::kAnsi1252);
  return services;
}

int FileServices::Create(const ShortString& path, OpenMode mode, DosFile& file) const {
  return CreateFile(path, mode, file, Existing::kEmptied);
}

int FileServices::CreateNew(const ShortString& path, OpenMode mode, DosFile& file) const {
  return CreateFile(path, mode, file, Existing::kRefused);
}

int FileServices::OpenOrCreate(const ShortString& path, OpenMode mode, DosFile& file) const {
  return CreateFile(path, mode, file, Existing::kKept);
}

int FileServices::ChangeDirectory(const ShortString& path) const { return SetCurrentDirectory(page_, path); }

int FileServices::GetCurrentDirectory(char drive, ShortString& path) const {
  return plat::GetCurrentDirectory(page_, drive, path);
}

int FileServices::FullPath(const ShortString& path, ShortString& full) const {
  return FullDosPath(page_, path, full);
}

int FileServices::FinalPath(const ShortString& path, ShortString& final) const {
  return FinalDosPath(page_, path, final);
}

bool FileServices::Exists(const ShortString& path) const {
  ResolvedPath r;
  return ResolveDosPath(page_, path, PathNeed::kPresence, r) == kOk && IsFileOrDirectory(r.st);
}

int FileServices::HostPath(const ShortString& path, std::string& hostPath) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kParentExists, r)) return e;
  hostPath = r.host;
  return kOk;
}

bool FileServices::DosPathOfHost(const std::string& hostPath, ShortString& path) const {
  return HostToDosPath(page_, hostPath, path);
}

int FileServices::Delete(const ShortString& path) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kOpening, r)) return e;
  if (r.drive->readOnly || !r.st.IsFile() || r.st.IsReadOnlyFile()) return kAccessDenied;
  return HostDeleteFile(r.host);
}

int FileServices::Rename(const ShortString& from, const ShortString& to) const {
  ResolvedPath source;
  if (int e = ResolveDosPath(page_, from, PathNeed::kExisting, source)) return e;
  ResolvedPath target;
  if (int e = ResolveDosPath(page_, to, PathNeed::kParentExists, target)) return e;
  // DOS moves nothing from one drive to another, whatever lies beneath them.
  if (source.drive != target.drive) return kNotSameDevice;
  if (source.drive->readOnly || !IsFileOrDirectory(source.st) || source.st.IsReadOnlyFile()) return kAccessDenied;
  return HostRename(page_, source, target, to);
}

int FileServices::MakeDirectory(const ShortString& path) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kParentExists, r)) return e;
  if (r.drive->readOnly || r.exists) return kAccessDenied;
  return HostMakeDirectory(r.host);
}

int FileServices::RemoveDirectory(const ShortString& path) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kExisting, r)) return e == kFileNotFound ? kPathNotFound : e;
  if (!r.st.IsDirectory()) return kPathNotFound;
  if (r.drive->readOnly || r.isRoot) return kAccessDenied;
  return HostRemoveDirectory(r.host);
}

int FileServices::DiskFree(char drive, std::int64_t& bytes) const {
  const Drive* d = FindDrive(drive == 0 ? CurrentDrive() : drive);
  if (d == nullptr) return kPathNotFound;
  if (d->notReady) return kDriveNotReady;
  return HostFreeSpace(d->hostRoot, bytes);
}

int FileServices::FindFirst(const ShortString& pattern, std::uint8_t attributeMask, FindState& search) const {
  search = FindState();
  search.attributeMask = attributeMask;
  std::string_view dir, name;
  SplitSearchPattern(pattern.view(), dir, name);

  ResolvedPath r;
  if (int e = ResolveDosPath(page_, dir, PathNeed::kExisting, r)) return e == kFileNotFound ? kPathNotFound : e;
  if (!r.st.IsDirectory()) return kPathNotFound;
  search.hostDir = r.host;
  search.atRoot = r.isRoot;
  if (name.empty()) return kFileNotFound;
  if (int e = StartHostListing(page_, dir, name, r, search)) return e;
  const int e = FindNext(search);
  return e == kNoMoreFiles ? kFileNotFound : e;
}

}  // namespace plat
