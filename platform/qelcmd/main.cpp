// qelcmd, the layer's command interpreter: a DOS program (OEM code page, the
// Dos() services) that runs
//   qelcmd /C [CALL] FILE.BAT arguments
//   qelcmd /C program arguments
// Its exit status is that of the last command run, 0 when none ran, and 1
// when the command named after /C cannot be found.
#include "platform/program_info.h"
#include "platform/program_startup.h"
#include "platform/qelcmd/batch_run.h"
#include "platform/qelcmd/console.h"

namespace {

constexpr char kVersion[] =
    "FileDescription: QEL command interpreter\n"
    "FileVersion: 3.11.0.100\n"
    "Comments: Runs the site's batch files for the programs of the gateway (COMSPEC).\n";

constexpr char kUsage[] =
    "Usage: qelcmd /C [CALL] FILE.BAT [ARGUMENTS]\n"
    "       qelcmd /C PROGRAM [ARGUMENTS]\n"
    "The command interpreter of the gateway's programs, their COMSPEC when the host has\n"
    "none. It runs a batch file, or a program and waits for it (a Windows program through\n"
    "Wine). A program or batch file is a DOS path from the current directory, tried with\n"
    ".EXE, .COM and .BAT, then a host program on PATH. A batch file holds one command per\n"
    "line: @, REM, ECHO, CALL, DEL (a DOS path or pattern) and programs; %0-%9 stand for\n"
    "its arguments, each as one whole word, and %~h1-%~h9 for the host path of a DOS path\n"
    "argument.\n"
    "\n"
    "Environment:\n"
    "  QEL_DRIVES  the drive map, LETTER=HOSTDIR[:FLAGS];... (see the README)\n"
    "  PATH        where host programs are looked for\n"
    "  QEL_WINE    the Wine that runs Windows programs (default wine on PATH)\n"
    "\n"
    "Exit status:\n"
    "  that of the last command run; 0 when none ran; 1 when the command after /C\n"
    "  cannot be found, or without /C\n";

}  // namespace

QEL_EMBED_VERSION_RESOURCE(kVersion);

int main(int argc, char** argv) {
  if (plat::AnswerInfoRequest(argc, argv, {kUsage, kVersion})) return 0;
  const std::vector<ShortString> arguments = plat::StartProgram(argc, argv, plat::CodePage::kOem850);
  if (arguments.empty() || qelcmd::UpperOem(arguments.front()) != "/C") {
    qelcmd::Complain("Usage: QELCMD /C [CALL] command [arguments]");
    return 1;
  }
  std::vector<qelcmd::Word> words;
  for (std::size_t i = 1; i < arguments.size(); ++i) words.push_back(qelcmd::PlainWord(arguments[i]));
  if (words.empty()) return 0;
  int status = 0;
  return qelcmd::RunCommand(words, status) == qelcmd::Outcome::kNotFound ? 1 : status;
}
