#include "sorter/run_cycle.h"

#include "platform/dos_error.h"
#include "platform/file_services.h"
#include "platform/program_startup.h"
#include "sorter/build.h"
#include "sorter/distribution.h"
#include "sorter/gate_sections.h"
#include "sorter/notices.h"
#include "sorter/sorter_config.h"
#include "sorter/sorter_files.h"

namespace sorter {
namespace {

constexpr std::uint8_t kMessageAttributes = plat::kAttrReadOnly | plat::kAttrArchive;

// One message, and the notice to its sender when recipients had no gate.
PassEnd SortAndReport(SorterState& state, const ShortString& base) {
  if (SortMessage(state, base) == PassEnd::kStopRun) return PassEnd::kStopRun;
  return state.noRouteList.empty() ? PassEnd::kDone : PostDeliveryFailure(state);
}

}  // namespace

void SortAllMessages(SorterState& state) {
  LoadGateDirTable(state);
  const ShortString pattern = "GATES\\FILES\\*.MSG";
  // A search of its own: nothing done for one message disturbs the walk.
  plat::FindState search;
  ShortString found;
  int e = FindFirst(pattern, kMessageAttributes, search, found);
  if (e == plat::kFileNotFound) return;  // nothing waiting
  CheckFileOperation(e, "FindFirst", pattern);
  for (; e == plat::kOk; e = FindNext(search, found))
    if (SortAndReport(state, found.substr(0, 9)) == PassEnd::kStopRun) return;
}

void SortNamedMessage(SorterState& state, const ShortString& parameter) {
  state.gateDirTable.clear();
  SortAndReport(state, parameter.contains('.') ? parameter : parameter + ".");
}

int RunSorter(const std::vector<ShortString>& parameters) {
  SorterState state;
  InitRootDir(state.config);
  LoadSorterConfig(state.config);
  if (parameters.size() != 1) return 0;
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
