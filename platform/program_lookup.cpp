// Finding the host file of a program word: the DOS name space first, with the
// extensions DOS would try, then the host PATH for a bare name, so that a
// batch file or a site's command can name a host program such as clamscan
// (FindOnHostPath, beside the host's start of a program).
#include <cctype>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "platform/program_launch.h"

namespace plat {
namespace {

constexpr std::string_view kDosSeparators = "\\/:";

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

bool IsRooted(std::string_view path) { return !path.empty() && (path[0] == '\\' || path[0] == '/'); }

bool HasExtension(std::string_view word) {
  const std::size_t sep = word.find_last_of(kDosSeparators);
  const std::string_view name = sep == std::string_view::npos ? word : word.substr(sep + 1);
  return name.find('.') != std::string_view::npos;
}

// The word as a DOS path seen from the working directory: a rooted word
// stays on the working directory's drive, as it would for the started
// program.
std::string FromWorkDir(std::string_view word, std::string_view workDir) {
  if (workDir.empty() || HasDrive(word)) return std::string(word);
  const bool rooted = IsRooted(word);
  const std::string_view base = !rooted ? workDir : HasDrive(workDir) ? workDir.substr(0, 2) : std::string_view();
  const bool separator = !rooted && base.back() != '\\' && base.back() != '/' && base.back() != ':';
  std::string path;
  path.reserve(base.size() + 1 + word.size());
  path.append(base);
  if (separator) path.push_back('\\');
  path.append(word);
  return path;
}

}  // namespace

int ResolveProgram(const FileServices& fs, std::string_view word, const ShortString& workDir, std::string& hostPath) {
  if (word.empty()) return kFileNotFound;
  const std::string path = FromWorkDir(word, workDir);
  std::vector<std::string> candidates{path};
  if (!HasExtension(word))
    for (const char* extension : {".EXE", ".COM", ".BAT"}) candidates.push_back(path + extension);
  for (const std::string& candidate : candidates) {
    ResolvedPath r;
    if (ResolveDosPath(fs.codePage(), candidate, PathNeed::kExisting, r) == kOk && r.st.IsFile()) {
      hostPath = r.host;
      return kOk;
    }
  }
  if (word.find_first_of(kDosSeparators) == std::string_view::npos &&
      FindOnHostPath(ToUtf8(fs.codePage(), word), hostPath))
    return kOk;
  return kFileNotFound;
}

}  // namespace plat
