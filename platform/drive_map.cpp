/*
 * Builds a table of 26 optional drives from QEL_DRIVES and answers lookups by letter or by host
 * path. The first lookup loads the table; each entry is parsed on its own, and the host's drives
 * are added after the map's. Lookups return pointers into that one shared table, so a reload
 * changes what they point at.
 */
#include "platform/drive_map.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/drive_map_host.h"

namespace plat {
namespace {

// Splits "HOSTDIR[:FLAGS]": the part after the last ":" counts as flags only
// when every word of it is a known flag, so host directories may hold ":".
bool ParseFlags(std::string_view text, Drive& drive) {
  // Flags go into a copy, so a failed parse leaves the drive untouched and the text stays part of
  // the directory.
  Drive parsed = drive;
  std::size_t start = 0;
  // With <=, empty text or a trailing comma yields an empty word, which is no flag.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    if (word == "ro") parsed.readOnly = true;
    else if (word == "notready") parsed.notReady = true;
    else if (word == "upper") parsed.casePolicy = CasePolicy::kUpper;
    else if (word == "mixed") parsed.casePolicy = CasePolicy::kMixed;
    else return false;
    start = end + 1;
  }
  drive = parsed;
  return true;
}

bool ParseEntry(std::string_view entry, Drive& drive) {
  if (entry.size() < 2 || entry[1] != '=' || !std::isalpha(static_cast<unsigned char>(entry[0]))) return false;
  drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
  std::string_view rest = entry.substr(2);
  const std::size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos && ParseFlags(rest.substr(colon + 1), drive)) rest = rest.substr(0, colon);
  // Only a drive without a medium may lack a directory: "A=:notready" passes with an empty root,
  // "A=" does not.
  if (rest.empty() && !drive.notReady) return false;
  if (!rest.empty()) drive.hostRoot = AbsoluteHostDir(std::string(rest));
  return true;
}

DriveTable Load() {
  DriveTable table;
  const char* env = std::getenv("QEL_DRIVES");
  // An empty value counts as no map.
  const bool mapGiven = env != nullptr && *env != 0;
  if (mapGiven) {
    std::string_view list(env);
    std::size_t start = 0;
    while (start < list.size()) {
      std::size_t end = list.find(';', start);
      if (end == std::string_view::npos) end = list.size();
      const std::string_view entry = list.substr(start, end - start);
      Drive drive;
      if (!entry.empty()) {
        if (ParseEntry(entry, drive)) {
          // A letter named twice keeps its last entry.
          table.drives[drive.letter - 'A'] = drive;
        } else {
          std::fprintf(stderr, "QEL_DRIVES: entry \"%.*s\" ignored (expected LETTER=HOSTDIR[:FLAGS])\n",
                       static_cast<int>(entry.size()), entry.data());
        }
      }
      start = end + 1;
    }
  }
  AddHostDrives(table, mapGiven);
  return table;
}

DriveTable& Table() {
  static DriveTable table = Load();
  return table;
}

}  // namespace

const Drive* FindDrive(char letter) {
  const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (index < 0 || index >= 26) return nullptr;
  const auto& slot = Table().drives[index];
  return slot ? &*slot : nullptr;
}

const Drive* DriveOfHostPath(const std::string& hostPath, std::string& rest) {
  const Drive* best = nullptr;
  std::size_t bestPrefix = 0;
  for (const auto& slot : Table().drives) {
    if (!slot || slot->hostRoot.empty() || slot->notReady) continue;
    const std::size_t prefix = RootPrefixOf(slot->hostRoot, hostPath);
    // With Z: at "/" and C: at "/srv/qel", both hold "/srv/qel/a"; the longer root wins, giving C:
    // with rest "a". Equal roots keep the lower letter.
    if (prefix != std::string::npos && (best == nullptr || slot->hostRoot.size() > best->hostRoot.size())) {
      best = &*slot;
      bestPrefix = prefix;
    }
  }
  if (best == nullptr) return nullptr;
  rest = hostPath.substr(bestPrefix);
  return best;
}

namespace {
// Counts reloads; the first, lazy load leaves it at 0.
unsigned g_generation = 0;
}

void ReloadDriveMap() {
  Table() = Load();
  ++g_generation;
}

unsigned DriveMapGeneration() { return g_generation; }

}  // namespace plat
