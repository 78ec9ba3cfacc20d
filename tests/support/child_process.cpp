#include "tests/support/child_process.h"

namespace testing_support {

std::string ChildProcess::ReadLine() {
  for (;;) {
    if (const std::size_t nl = pending_.find('\n'); nl != std::string::npos) {
      // A line ends with LF, or with CR LF as a Windows program (under Wine) ends it.
      std::string line = pending_.substr(0, nl > 0 && pending_[nl - 1] == '\r' ? nl - 1 : nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    char buffer[256];
    const std::size_t n = ReadSome(buffer, sizeof buffer);
    if (n == 0) {
      std::string rest;
      rest.swap(pending_);
      return rest;
    }
    pending_.append(buffer, n);
  }
}

std::string ChildProcess::ReadAll() {
  std::string all;
  all.swap(pending_);
  char buffer[4096];
  while (const std::size_t n = ReadSome(buffer, sizeof buffer)) all.append(buffer, n);
  return all;
}

}  // namespace testing_support
