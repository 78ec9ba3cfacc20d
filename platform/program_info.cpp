/*
 * Matches a sole argument against two option words and writes the chosen text unchanged.
 */
#include "platform/program_info.h"

#include <cstdio>
#include <cstring>

namespace plat {

bool AnswerInfoRequest(int argc, char** argv, const ProgramInfo& info) {
  if (argc != 2) return false;
  std::string_view text;
  if (std::strcmp(argv[1], "--help") == 0)
    text = info.usage;
  else if (std::strcmp(argv[1], "--version") == 0)
    text = info.version;
  else
    return false;
  // A string_view need not end in a null, hence the explicit length.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return true;
}

}  // namespace plat
