// The sorter program; which build it is depends on the build file linked
// with it (build_dos.cpp for qelsort, build_windows.cpp for qelwsort).
#include "sorter/run_cycle.h"

int main(int argc, char** argv) { return sorter::SorterMain(argc, argv); }
