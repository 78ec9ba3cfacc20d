#include "common/ini_rewrite.h"

#include <string>

#include "common/file_utilities.h"
#include "common/path_helpers.h"
#include "platform/file_services.h"
#include "platform/io_error.h"

namespace {

// The new content is written under this name beside the INI file, on the
// same file system, so that it can be renamed over the INI file in one step.
constexpr const char* kTemporaryName = "QELINI.$$$";

// Deletes the temporary file when the write does not get as far as the replacement.
class TemporaryFile {
 public:
  explicit TemporaryFile(const ShortString& path) : path_(path) {}
  ~TemporaryFile() {
    if (owned_) plat::Win32().Delete(path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  void Own() { owned_ = true; }
  void Release() { owned_ = false; }

 private:
  ShortString path_;
  bool owned_ = false;
};

}  // namespace

void RewriteIniFile(const ShortString& path, const std::function<void(IniLines& in, plat::TextFile& out)>& copy) {
  const ShortString temporaryPath = DirectoryPrefix(path) + kTemporaryName;
  plat::TextFile in(plat::Win32());
  plat::CheckIo(in.Reset(path), "Reset(" + path.str() + ")");
  TemporaryFile temporary(temporaryPath);
  plat::TextFile out(plat::Win32());
  // Denying all keeps another write from filling the same temporary file.
  plat::CheckIo(out.Rewrite(temporaryPath, plat::OpenMode(plat::Access::kReadWrite, plat::Sharing::kDenyAll)),
                "Rewrite(" + temporaryPath.str() + ")");
  temporary.Own();
  IniLines lines(in);
  copy(lines, out);
  in.Close();
  out.Close();
  MakeAttributesNormal(path);
  plat::CheckIo(plat::Win32().Replace(temporaryPath, path), "Replace(" + path.str() + ")");
  temporary.Release();
}
