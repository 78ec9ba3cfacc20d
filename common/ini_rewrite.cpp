#include "common/ini_rewrite.h"

#include <string>
#include <string_view>
#include <utility>

#include "common/file_utilities.h"
#include "common/path_helpers.h"
#include "common/retry_denied.h"
#include "platform/file_services.h"
#include "platform/io_error.h"

namespace {

// The new content is written beside the INI file under the first free name
// of the series QELINI.$$$, QELINI1.$$$, ..., so that rewrites of two INI
// files of one directory never share one, and it is renamed over the INI
// file in one step.
constexpr std::string_view kTemporaryBase = "QELINI";

// The replacement's DOS name, for reports.
ShortString NameOf(const plat::DosFile& replacement, const ShortString& path) {
  ShortString name;
  if (!plat::Win32().DosPathOfHost(replacement.hostPath(), name))
    name = DirectoryPrefix(path) + kTemporaryBase + ".$$$";
  return name;
}

// One rewrite: 0 once the new content is in place, 5 when its rename is
// refused (the rewrite is then given up); other failures end the run.
int RewriteOnce(const ShortString& path, const std::function<void(IniLines& in, plat::TextFile& out)>& copy) {
  // Held from the read of the old content to the rename of the new, so that
  // a second writer waits and then rewrites what this one wrote.
  plat::DosFile held;
  plat::CheckIo(RetryWhileDenied([&] { return plat::Win32().OpenToReplace(path, held); }), "Reset(" + path.str() + ")");
  plat::DosFile replacement;
  plat::CheckIo(plat::Win32().CreateReplacement(path, kTemporaryBase, replacement),
                "Rewrite(" + (DirectoryPrefix(path) + kTemporaryBase + ".$$$").str() + ")");
  const ShortString replacementName = NameOf(replacement, path);
  plat::TextFile in(plat::Win32());
  in.Attach(std::move(held), path, false);
  in.ReadWhole();
  plat::TextFile out(plat::Win32());
  out.Attach(std::move(replacement), replacementName, true);
  UnfinishedReplacement unfinished(out.handle());
  IniLines lines(in);
  copy(lines, out);
  out.Flush();
  MakeAttributesNormal(path);
  const int replaced = plat::Win32().Replace(out.handle(), in.handle());
  if (replaced != 0) return replaced;
  unfinished.Done();
  out.Close();
  in.Close();
  return 0;
}

}  // namespace

void RewriteIniFile(const ShortString& path, const std::function<void(IniLines& in, plat::TextFile& out)>& copy) {
  // A rename that is refused (on Windows: another writer's rewrite came
  // first, or another program kept the file open) is made again from the
  // content the file has then, so that no writer's change is lost.
  plat::CheckIo(RetryWhileDenied([&] { return RewriteOnce(path, copy); }), "Replace(" + path.str() + ")");
}
