// Test helper: prints which opens of every mode the layer gets on a DOS path
// beside whatever holds it now, as a row of the sharing table ("ok" or "--"
// for each mode, in the table's order). Built for both hosts, so that a test
// can look at a file from a process of either build.
#include <iostream>

#include "tests/support/sharing_table.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::cout << testing_support::OpensBeside(ShortString(argv[1])) << std::endl;
  return 0;
}
