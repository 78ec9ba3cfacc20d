#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"
#include "platform/host_attributes_posix.h"
#include "platform/host_file_posix.h"

namespace plat {
namespace {

constexpr const char* kXattrName = "user.DOSATTRIB";
constexpr std::uint8_t kStoredBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

std::uint8_t StoredAttributes(const std::string& hostPath) {
  char text[64];
  const ssize_t n = Host().getxattr(hostPath.c_str(), kXattrName, text, sizeof text - 1);
  if (n <= 2) return 0;
  text[n] = 0;
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
  return static_cast<std::uint8_t>(std::strtoul(text + 2, nullptr, 16) & 0xFF);
}

// Writes or removes the extended attribute so that it holds stored: 0 or
// the host's errno. A file system without extended attributes takes nothing
// and that is no failure.
int PutStoredAttributes(const std::string& hostPath, std::uint8_t stored) {
  int rc;
  if (stored == 0) {
    rc = Host().removexattr(hostPath.c_str(), kXattrName);
    if (rc != 0 && errno == ENODATA) rc = 0;
  } else {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(stored));
    rc = Host().setxattr(hostPath.c_str(), kXattrName, text, static_cast<std::size_t>(n));
  }
  if (rc != 0 && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  return 0;
}

}  // namespace

std::uint8_t HostAttributes(const std::string& hostPath, std::string_view hostName, const FileStatus& st) {
  const std::uint8_t stored = StoredAttributes(hostPath);
  std::uint8_t attributes = stored & (kAttrHidden | kAttrSystem | kAttrArchive);
  if (st.IsDirectory()) {
    attributes |= kAttrDirectory | (stored & kAttrReadOnly);
  } else if (st.readOnly) {
    attributes |= kAttrReadOnly;
  }
  if (hostName.starts_with('.') && hostName != "." && hostName != "..") attributes |= kAttrHidden;
  return attributes;
}

int SetHostAttributes(const std::string& hostPath, const FileStatus& st, std::uint8_t attributes) {
  const mode_t oldMode = st.mode;
  mode_t newMode = oldMode;
  if (!st.IsDirectory()) {
    // Read-only takes every write bit away; clearing it gives the owner's
    // back. The execute bits stay as they are.
    newMode = (attributes & kAttrReadOnly) ? (oldMode & ~mode_t{0222}) : (oldMode | S_IWUSR);
  }
  // The extended attribute carries the bits the mode cannot (for a file:
  // hidden, system, archive; for a directory: read-only too), and read-only
  // beside them as the other layers write it.
  const std::uint8_t stored = attributes & kStoredBits;
  const std::uint8_t beyondMode = st.IsDirectory() ? stored : stored & ~kAttrReadOnly;
  const std::uint8_t wanted = beyondMode == 0 ? 0 : stored;
  const std::uint8_t before = StoredAttributes(hostPath);

  if (wanted != before) {
    // Linux lets only a writer change a user.* attribute, so a file or
    // directory without its owner's write bit gets it for the moment of the
    // change. The mode is the last step, and a step that fails takes back
    // the ones before it: the file keeps all its old attributes or gets all
    // the new ones.
    const bool lend = (oldMode & S_IWUSR) == 0;
    if (lend && Host().chmod(hostPath.c_str(), oldMode | S_IWUSR) != 0) return DosErrorFromHost(errno);
    if (int err = PutStoredAttributes(hostPath, wanted)) {
      if (lend) Host().chmod(hostPath.c_str(), oldMode);
      return DosErrorFromHost(err);
    }
    if (Host().chmod(hostPath.c_str(), newMode) != 0) {
      const int err = errno;
      PutStoredAttributes(hostPath, before);
      if (lend) Host().chmod(hostPath.c_str(), oldMode);
      return DosErrorFromHost(err);
    }
    return kOk;
  }
  if (newMode != oldMode && Host().chmod(hostPath.c_str(), newMode) != 0) return DosErrorFromHost(errno);
  return kOk;
}

int FileServices::GetAttributes(const ShortString& path, std::uint8_t& attributes) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kExisting, r)) return e;
  if (!IsFileOrDirectory(r.st)) return kAccessDenied;
  const std::size_t slash = r.host.rfind('/');
  attributes = HostAttributes(r.host, r.host.substr(slash + 1), r.st);
  return kOk;
}

int FileServices::SetAttributes(const ShortString& path, std::uint8_t attributes) const {
  ResolvedPath r;
  if (int e = ResolveDosPath(page_, path, PathNeed::kExisting, r)) return e;
  if (r.drive->readOnly || !IsFileOrDirectory(r.st)) return kAccessDenied;
  return SetHostAttributes(r.host, r.st, attributes);
}

}  // namespace plat
