// Two scopes in which a caller that changes nothing meanwhile lets the name
// space answer from what it knows, instead of asking the host every time.
#pragma once

namespace plat {

// While one lives, the lookups of the process take the names of every
// directory as they were when the first of them began, and the current
// directory as it was then: one read of the change events serves them all.
// For a run of lookups that changes nothing between them, which counts as
// one look (the sorter's look for index files in every gate directory): a
// file another process made before the run began is found, as ever.
class LookupMoment {
 public:
  LookupMoment();
  ~LookupMoment();
  LookupMoment(const LookupMoment&) = delete;
  LookupMoment& operator=(const LookupMoment&) = delete;
};
// The moment the lookups are in: 0 outside one, else a number of its own.
unsigned CurrentLookupMoment();

// While one lives, the program promises that nothing but the layer changes
// the process's current directory (no chdir of its own, no library that
// does): paths relative to it are resolved without asking the host for it
// each time. A change made through the layer (SetCurrentDirectory) is seen
// at once. The sorter holds one for its run.
class CurrentDirectoryHeld {
 public:
  CurrentDirectoryHeld();
  ~CurrentDirectoryHeld();
  CurrentDirectoryHeld(const CurrentDirectoryHeld&) = delete;
  CurrentDirectoryHeld& operator=(const CurrentDirectoryHeld&) = delete;
};

}  // namespace plat
