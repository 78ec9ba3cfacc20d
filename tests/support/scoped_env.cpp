#include "tests/support/scoped_env.h"

#include <cstdlib>

#include "platform/environment.h"

namespace testing_support {
namespace {

// Values in UTF-8 on every host, as the layer sets them.
void Set(const std::string& name, const char* value) {
  if (value != nullptr) return plat::SetEnvironmentValue(name.c_str(), value);
#ifdef _WIN32
  plat::SetEnvironmentValue(name.c_str(), "");  // an empty value takes the variable away on Windows
#else
  ::unsetenv(name.c_str());
#endif
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  Set(name_, value);
}

ScopedEnv::~ScopedEnv() { Set(name_, saved_ ? saved_->c_str() : nullptr); }

}  // namespace testing_support
