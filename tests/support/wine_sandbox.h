// Wine of a test's own: XDG_DATA_HOME and TMPDIR point into a temporary
// directory for the lifetime of the object, so that the Wine prefixes of the
// programs the test starts (and Wine's server directories) are the test's,
// never the user's. At the end the Wine server of each prefix is ended, so
// that none is left holding the test's files or the pipes of its children,
// and the directory is removed.
#pragma once

#include <string>
#include <vector>

#include "tests/support/scoped_env.h"

namespace testing_support {

class WineSandbox {
 public:
  WineSandbox();
  ~WineSandbox();
  WineSandbox(const WineSandbox&) = delete;
  WineSandbox& operator=(const WineSandbox&) = delete;

  // Why a test that runs Windows programs cannot run here ("no Wine ...", "no
  // Windows stand-in ..."); empty when it can. probe: the stand-in's host
  // path as the build made it, empty in a build without mingw-w64.
  static std::string Missing(const std::string& probe);

  // The XDG data home of the test, where the prefixes are made.
  const std::string& dataHome() const { return dataHome_; }
  // The host directories of the prefixes made so far.
  std::vector<std::string> Prefixes() const;
  // Ends the Wine server of every prefix (and with it the Windows programs
  // still running there).
  void EndServers() const;

 private:
  std::string root_;
  std::string dataHome_;
  std::string tmp_;
  ScopedEnv data_;
  ScopedEnv tmpdir_;
};

}  // namespace testing_support
