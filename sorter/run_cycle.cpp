#include "sorter/run_cycle.h"

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/lookup_scope.h"
#include "platform/program_startup.h"
#include "sorter/build.h"
#include "sorter/distribution.h"
#include "sorter/gate_sections.h"
#include "sorter/sorter_config.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

constexpr std::uint8_t kMessageAttributes = plat::kAttrReadOnly | plat::kAttrArchive;

// A message file's base is the first nine characters of its name; a mark's,
// its name without the extension the pass gave it.
ShortString MessageBase(const ShortString& name) { return name.substr(0, 9); }
ShortString MarkBase(const ShortString& name) { return name.substr(0, name.size() - 3); }

// The pass of each name a search finds, in the order it finds them; a search
// that finds nothing is no failure. False when the run must stop.
bool SortFound(SorterState& state, const ShortString& pattern, ShortString (*baseOf)(const ShortString&)) {
  // A search of its own: nothing done for one message disturbs the walk.
  plat::FindState search;
  ShortString found;
  int e = FindFirst(pattern, kMessageAttributes, search, found);
  if (e == plat::kFileNotFound) return true;
  CheckFileOperation(e, "FindFirst", pattern);
  for (; e == plat::kOk; e = FindNext(search, found))
    if (SortMessage(state, baseOf(found)) == PassEnd::kStopRun) return false;
  return true;
}

}  // namespace

void SortAllMessages(SorterState& state) {
  LoadGateDirTable(state);
  // The waiting messages, then the passes cut short after their message file
  // went, which the first search cannot find (a mark whose message it found
  // is gone by now, unless another sorter held the message).
  if (SortFound(state, "GATES\\FILES\\*.MSG", MessageBase)) SortFound(state, "GATES\\FILES\\*.PAS", MarkBase);
}

void SortNamedMessage(SorterState& state, const ShortString& parameter) {
  state.gateDirTable.clear();
  SortMessage(state, parameter.contains('.') ? parameter : parameter + ".");
}

int RunSorter(const std::vector<ShortString>& parameters) {
  // The gate directories are relative to it, and the sorter never leaves it.
  const plat::CurrentDirectoryHeld installationDirectory;
  SorterState state;
  InitRootDir(state.config);
  LoadSorterConfig(state.config);
  if (parameters.size() != 1) return 0;
  state.scanRequested = parameters[0].contains('.');
  if (parameters[0].starts_with("*")) {
    SortAllMessages(state);
  } else {
    SortNamedMessage(state, parameters[0]);
  }
  return 0;
}

int SorterMain(int argc, char** argv) {
  const std::vector<ShortString> parameters = plat::StartProgram(argc, argv, BuildCodePage());
  try {
    return RunSorter(parameters);
  } catch (const plat::RuntimeIoError& error) {
    return ReportFatalError(error);
  }
}

}  // namespace sorter
