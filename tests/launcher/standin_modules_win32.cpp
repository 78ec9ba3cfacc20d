#include <filesystem>

#include "platform/environment.h"
#include "tests/launcher/standin_modules.h"

namespace launcher_testing {

// A copy of the Windows stand-in (standin_module_win32.cpp), which finds the
// log through the environment that the launcher hands on to it.
void StandInModules::Put(const std::string& relative) const {
  std::filesystem::create_directories(std::filesystem::path(tree_.Host(relative)).parent_path());
  std::filesystem::copy_file(QEL_STANDIN_MODULE, tree_.Host(relative),
                             std::filesystem::copy_options::overwrite_existing);
  plat::SetEnvironmentValue("QEL_STANDIN_LOG", Log());
}

}  // namespace launcher_testing
