/*
 * Deletes the matches of each pattern one by one while its search is still open. A failure is
 * reported and the work goes on, and a later success does not clear the code kept from it.
 */
#include "platform/qelcmd/del_command.h"

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/qelcmd/console.h"

namespace qelcmd {
namespace {

// The part of a pattern before its name, to which found names are joined.
std::string DirectoryPart(const std::string& pattern) {
  const std::size_t sep = pattern.find_last_of("\\/");
  if (sep != std::string::npos) return pattern.substr(0, sep + 1);
  return pattern.size() >= 2 && pattern[1] == ':' ? pattern.substr(0, 2) : std::string();
}

}  // namespace

int DeleteFiles(const std::vector<Word>& patterns) {
  int result = plat::kOk;
  for (const Word& pattern : patterns) {
    plat::FindState search;
    if (int e = plat::Dos().FindFirst(ShortString(pattern.dos), plat::kAttrNormal, search)) {
      Complain(DosMessage(e) + " - " + pattern.dos);
      result = e;
      continue;
    }
    const std::string directory = DirectoryPart(pattern.dos);
    do {
      const std::string path = directory + search.found.name.str();
      if (int e = plat::Dos().Delete(ShortString(path))) {
        Complain(DosMessage(e) + " - " + path);
        result = e;
      }
    } while (plat::Dos().FindNext(search) == plat::kOk);
  }
  return result;
}

}  // namespace qelcmd
