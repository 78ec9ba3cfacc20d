/*
 * Keeps DOS attributes on host files in two places: a file's read-only bit is the owner's write
 * permission, and the other settable bits are a hexadecimal text in an extended attribute.
 * GetAttributes and SetAttributes resolve the DOS path first and pass the status found there on to
 * HostAttributes and SetHostAttributes, which do not ask for it again.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"
#include "platform/host_attributes.h"
#include "platform/host_calls.h"

namespace plat {
namespace {

constexpr const char* kXattrName = "user.DOSATTRIB";
constexpr std::uint8_t kStoredBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// Anything but "0x" and digits counts as no bits; n <= 2 also covers the -1 of a missing
// attribute. One byte of the buffer is held back because getxattr adds no terminator.
std::uint8_t StoredAttributes(const std::string& hostPath) {
  char text[64];
  const ssize_t n = Host().getxattr(hostPath.c_str(), kXattrName, text, sizeof text - 1);
  if (n <= 2) return 0;
  text[n] = 0;
  if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return 0;
  return static_cast<std::uint8_t>(std::strtoul(text + 2, nullptr, 16) & 0xFF);
}

}  // namespace

std::uint8_t HostAttributes(const std::string& hostPath, std::string_view hostName, const struct stat& st) {
  const std::uint8_t stored = StoredAttributes(hostPath);
  // The stored read-only bit is left out here: for a file the mode decides, and only a directory
  // takes it from the store.
  std::uint8_t attributes = stored & (kAttrHidden | kAttrSystem | kAttrArchive);
  if (S_ISDIR(st.st_mode)) {
    attributes |= kAttrDirectory | (stored & kAttrReadOnly);
  } else if ((st.st_mode & S_IWUSR) == 0) {
    attributes |= kAttrReadOnly;
  }
  if (hostName.starts_with('.') && hostName != "." && hostName != "..") attributes |= kAttrHidden;
  return attributes;
}

int SetHostAttributes(const std::string& hostPath, const struct stat& st, std::uint8_t attributes) {
  if (!S_ISDIR(st.st_mode)) {
    // Read-only takes every write bit away; clearing it gives the owner's
    // back. The execute bits stay as they are.
    const mode_t mode = (attributes & kAttrReadOnly) ? (st.st_mode & 07777 & ~mode_t{0222})
                                                     : (st.st_mode & 07777) | S_IWUSR;
    // For a file, mode 0666 goes to 0444 and comes back as 0644. An unchanged mode skips chmod,
    // and a failed one returns before the extended attribute is touched.
    if (mode != (st.st_mode & 07777) && Host().chmod(hostPath.c_str(), mode) != 0) return DosErrorFromErrno(errno);
  }
  // The extended attribute carries the bits the mode cannot (for a file:
  // hidden, system, archive; for a directory: read-only too).
  const std::uint8_t stored = attributes & kStoredBits;
  // This only decides whether an attribute is needed; the text written below holds all of stored,
  // and HostAttributes ignores its read-only bit on a file.
  const std::uint8_t beyondMode = S_ISDIR(st.st_mode) ? stored : stored & ~kAttrReadOnly;
  int rc;
  if (beyondMode == 0) {
    rc = Host().removexattr(hostPath.c_str(), kXattrName);
    if (rc != 0 && errno == ENODATA) rc = 0;
  } else {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(stored));
    rc = Host().setxattr(hostPath.c_str(), kXattrName, text, static_cast<std::size_t>(n));
  }
  // Where the host file system has no extended attributes, the call still succeeds and those bits
  // are not kept.
  if (rc != 0 && errno != ENOTSUP && errno != EOPNOTSUPP) return DosErrorFromErrno(errno);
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
