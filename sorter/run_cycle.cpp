#include "sorter/run_cycle.h"

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/program_startup.h"
#include "sorter/build.h"
#include "sorter/distribution.h"
#include "sorter/gate_sections.h"
#include "sorter/sorter_config.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

constexpr std::uint8_t kMessageAttributes = plat::kAttrReadOnly | plat::kAttrArchive;

// The passes of the names a search finds, each base taken from its name; a
// search that finds nothing is no failure.
void SortFound(SorterState& state, const ShortString& pattern, std::size_t extension, bool& stopped) {
  // A search of its own: nothing done for one message disturbs the walk.
  plat::FindState search;
  ShortString found;
  int e = FindFirst(pattern, kMessageAttributes, search, found);
  if (e == plat::kFileNotFound) return;
  CheckFileOperation(e, "FindFirst", pattern);
  for (; e == plat::kOk && !stopped; e = FindNext(search, found)) {
    const ShortString base = extension == 0 ? found.substr(0, 9) : found.substr(0, found.size() - extension);
    stopped = SortMessage(state, base) == PassEnd::kStopRun;
  }
}

}  // namespace

void SortAllMessages(SorterState& state) {
  LoadGateDirTable(state);
  bool stopped = false;
  SortFound(state, "GATES\\FILES\\*.MSG", 0, stopped);
  // Then the passes that were cut short after their message file went, which
  // the first search cannot find; a mark whose message it found is gone by now.
  if (!stopped) SortFound(state, "GATES\\FILES\\*.PAS", 3, stopped);
}

void SortNamedMessage(SorterState& state, const ShortString& parameter) {
  state.gateDirTable.clear();
  SortMessage(state, parameter.contains('.') ? parameter : parameter + ".");
}

int RunSorter(const std::vector<ShortString>& parameters) {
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
