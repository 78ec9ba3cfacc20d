#include "tests/support/forked.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/name_lookup.h"

namespace testing_support {

int RunForked(const std::function<void()>& work, unsigned seconds) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(seconds);
    work();
    ::_exit(0);
  }
  int status = 0;
  const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
  // The child shared the name cache's queue of change events and may have
  // taken some of them: the test's own cache starts afresh.
  plat::ResetNameCache();
  if (!waited) return -1;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace testing_support
