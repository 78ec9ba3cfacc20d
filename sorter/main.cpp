// The sorter program; which build it is depends on the build file linked
// with it (build_dos.cpp for qelsort, build_windows.cpp for qelwsort).
#include <string>

#include "platform/program_info.h"
#include "sorter/build.h"
#include "sorter/run_cycle.h"

namespace {

// Joins the text common to the builds with the pieces of the BuildDescription, so wording that
// differs between builds belongs in the build file. build.files and build.environment go in as
// they stand: each needs a line break at its end to keep the empty line before the next heading.
std::string Usage(const sorter::BuildDescription& build) {
  // Starting from a std::string makes the first + a string concatenation; a literal and a char
  // pointer could not be added.
  return std::string("Usage: ") + build.program + " * | *. | NAME | NAME.\n" +
         "The message sorter, " + build.platform + " build. Run it in the gateway's installation directory:\n"
         "it distributes the messages waiting in GATES\\FILES to the gates.\n"
         "\n"
         "  *      every message waiting in GATES\\FILES\n"
         "  NAME   one message, by its eight-character name\n"
         "  A parameter that holds a \".\" (*. or NAME.) passes every attachment through the\n"
         "  site's virus scanner first. Without exactly one parameter nothing is sorted.\n"
         "\n"
         "Files, below the current directory:\n"
         "  QEL3.INI (or QEL.INI)  GATENAME= and DIR= of every gate, QELADMIN=, VIRUSCMD=\n"
         "  UNIX.ICV, UNIX.OCV     the character tables\n"
         "  GATES\\FILES            the messages: M.MSG with its status file M.STA\n"
         "  GATES\\DOMAINS.CNV      the address table of the notices (or GATES\\NICKNAMS.TXT)\n" +
         build.files +
         "\n"
         "Environment:\n"
         "  QEL_DRIVES       the drive map, LETTER=HOSTDIR[:FLAGS];... (see the README)\n" +
         build.environment +
         "\n"
         "Exit status:\n"
         "  0      an orderly end: all done, nothing to do, a wrong number of parameters, an\n"
         "         index file or a copy for the scanner that could not be written\n"
         "  other  the DOS I/O code of the file failure that ended the run (2 file not found,\n"
         "         3 path not found, 5 access denied, 100 read fault, ...), reported as\n"
         "           " + build.failureReport + "\n";
}

}  // namespace

// The build is described first because the usage and version texts come from it. When
// AnswerInfoRequest returns true, the program ends with status 0 before SorterMain, so nothing is
// sorted; otherwise SorterMain's result is the exit status.
int main(int argc, char** argv) {
  const sorter::BuildDescription& build = sorter::DescribeBuild();
  if (plat::AnswerInfoRequest(argc, argv, {Usage(build), build.version})) return 0;
  return sorter::SorterMain(argc, argv);
}
