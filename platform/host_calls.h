// Every host call of the layer goes through a table of the host's own
// (host_calls_posix.h, host_calls_win32.h; the clock, the environment and the
// console apart, which have seams of their own), so that a test can replace
// one entry and inject a fault exactly where it matters (a full disk on the
// third write, a kill in the middle of a rename, a denied open, a start the
// host refuses). Entries keep the host's own signatures and report failure as
// the host does. This header holds what the tables of both hosts share.
#pragma once

namespace plat {

struct HostCalls;

// The table in use. Tests change entries through ScopedHostCall and nothing else.
HostCalls& Host();
// The host's own functions, for a test hook that wants to call through.
const HostCalls& RealHost();

// Replaces one entry for the lifetime of the object:
//   ScopedHostCall fault(&HostCalls::write, +[](int, const void*, size_t) -> ssize_t { ... });
template <typename Fn>
class ScopedHostCall {
 public:
  ScopedHostCall(Fn HostCalls::*entry, Fn replacement) : entry_(entry), saved_(Host().*entry) {
    Host().*entry = replacement;
  }
  ~ScopedHostCall() { Host().*entry_ = saved_; }
  ScopedHostCall(const ScopedHostCall&) = delete;
  ScopedHostCall& operator=(const ScopedHostCall&) = delete;

 private:
  Fn HostCalls::*entry_;
  Fn saved_;
};

}  // namespace plat
