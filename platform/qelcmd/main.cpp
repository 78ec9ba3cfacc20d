// qelcmd, the layer's command interpreter: a DOS program (OEM code page, the
// Dos() services) that runs
//   qelcmd /C [CALL] FILE.BAT arguments
//   qelcmd /C program arguments
// Its exit status is that of the last command run, 0 when none ran, and 1
// when the command named after /C cannot be found.
#include "platform/program_startup.h"
#include "platform/qelcmd/batch_run.h"
#include "platform/qelcmd/console.h"

int main(int argc, char** argv) {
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
