/*
 * Tests files by a directory search or a trial open and creates missing directory chains, turning
 * failures into message boxes on request. ProbeFile picks one of the two probes; both return the
 * I/O code whether or not a box was shown. ForceDirectory lets a recursive helper build the path
 * and then judges success by looking at the disk again, since the helper returns nothing.
 */
#include "common/file_probe.h"

#include <string>

#include "common/path_helpers.h"
#include "common/proc_variant.h"
#include "common/retry_denied.h"
#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/io_error.h"

namespace {

constexpr std::uint32_t kErrorBox = plat::MB_OK | plat::MB_ICONHAND;

// Codes without a case give an empty text, so the box then tells the user only the number in its
// caption.
ShortString OpenFailureText(const ShortString& path, int code) {
  switch (code) {
    case plat::kFileNotFound: return path + " could not be found!";
    case plat::kPathNotFound: {
      // SplitPath shortens its first argument in place, so it works on a copy: the message names
      // the directory, not the whole path.
      ShortString directory = path;
      ShortString name;
      SplitPath(directory, 1, name);
      return directory + " could not be found!";
    }
    case plat::kTooManyOpenFiles: return "Too many open files!";
    case plat::kAccessDenied: return "File access denied!\r\nCan not access " + path;
    case plat::kInvalidHandle: return "Invalid file handle!";
    case plat::kReadFault: return "Disk read error!";
    case plat::kDriveNotReady: return "Drive not ready!";
    case 158: return "Sector not found!";
    case 162: return "Hardware failure!";
    default: return "";
  }
}

int ProbeByFind(const ShortString& path, bool showMessages) {
  plat::FindState search;
  const int code = plat::Win32().FindFirst(path, 0, search);
  if (code != 0 && showMessages) {
    // The setup starter spells the caption as the open mode does.
    const char* caption = GetProcVariant() == ProcVariant::kSetup ? "I/O error #2" : "I/O Error #2";
    ShowMessageBox(path + " could not be found!", caption, kErrorBox);
  }
  return code;
}

int ProbeByOpen(const ShortString& path, bool showMessages) {
  const int code = RetryWhileDenied([&] {
    plat::DosFile file;
    return plat::Win32().Open(path, plat::OpenMode(plat::Access::kRead, plat::Sharing::kCompatibility), file);
  });
  if (code != 0 && showMessages) ShowMessageBox(OpenFailureText(path, code), "I/O error #" + std::to_string(code), kErrorBox);
  return code;
}

bool DirectoryExists(const ShortString& path) {
  std::uint8_t attributes = 0;
  // A plain file of that name also answers with 0, so the directory bit has to be tested as well.
  return plat::Win32().GetAttributes(path, attributes) == 0 && (attributes & plat::kAttrDirectory) != 0;
}

void CreateMissingDirectories(const ShortString& path) {
  // A bare drive such as C: has two characters and ends the climb, as does the first parent that
  // exists.
  if (path.size() <= 2 || DirectoryExists(path)) return;
  ShortString parent = path;
  ShortString name;
  SplitPath(parent, 1, name);
  // Parents are made before the path itself. A parent that SplitPath could not shorten would
  // recurse without end, hence the size test.
  if (parent.size() < path.size()) CreateMissingDirectories(parent);
  plat::Win32().MakeDirectory(path);  // a failure shows in the caller's test of the result
}

}  // namespace

int ProbeFile(const ShortString& path, bool showMessages, bool findMode) {
  return findMode ? ProbeByFind(path, showMessages) : ProbeByOpen(path, showMessages);
}

bool ForceDirectory(ShortString path, bool showMessage) {
  TrimTrailingChar(path, '\\');
  if (path.empty()) plat::ThrowIoError(plat::kPathNotFound, "Unable to create directory");
  CreateMissingDirectories(path);
  const bool exists = DirectoryExists(path);
  if (!exists && showMessage) ShowMessageBox(path + " could not be created.", "I/O error #3", kErrorBox);
  return exists;
}
