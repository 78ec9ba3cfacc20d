// A part of a test run in a child process of its own (a fork of the test),
// for work that is killed in the middle, or that might never end.
#pragma once

#include <functional>

namespace testing_support {

// Runs work in a child and tells how it ended: its exit status (0 once work
// returns), or 128 + the signal that ended it (SIGALRM after the seconds
// given); -1 when no child could be made. The test's name cache starts
// afresh after it, as the child shared its queue of change events.
int RunForked(const std::function<void()>& work, unsigned seconds = 60);

}  // namespace testing_support
