#include "platform/qelcmd/batch_word.h"

#include "platform/codepage.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file_services.h"

namespace qelcmd {
namespace {

constexpr plat::CodePage kOem = plat::CodePage::kOem850;

void Append(Word& to, const Word& part) {
  to.dos += part.dos;
  to.host += part.host;
}

// A host program such as a virus scanner cannot open a DOS path; it gets the
// file's host path, spelled as the host has it.
Word HostPathOf(const Word& argument) {
  std::string hostPath;
  if (plat::Dos().HostPath(ShortString(argument.dos), hostPath) != plat::kOk) return argument;
  return Word{plat::HostNameToCodePage(kOem, hostPath), hostPath};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Word PlainWord(std::string_view dos) { return Word{std::string(dos), plat::ToUtf8(kOem, dos)}; }

Word Substitute(std::string_view text, const BatchArguments& arguments, bool& missing) {
  Word out;
  missing = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t percent = text.find('%', i);
    Append(out, PlainWord(text.substr(i, percent - i)));
    if (percent == std::string_view::npos) break;
    i = percent + 1;
    const bool hostPath = text.size() > i + 2 && text[i] == '~' && (text[i + 1] == 'h' || text[i + 1] == 'H');
    const std::size_t digit = hostPath ? i + 2 : i;
    if (digit < text.size() && IsDigit(text[digit])) {
      const auto index = static_cast<std::size_t>(text[digit] - '0');
      i = digit + 1;
      if (index >= arguments.size()) {
        missing = true;
        continue;
      }
      Append(out, hostPath ? HostPathOf(arguments[index]) : arguments[index]);
      continue;
    }
    // "%%" is one literal %, and so is a % that starts no reference.
    if (i < text.size() && text[i] == '%') ++i;
    Append(out, PlainWord("%"));
  }
  return out;
}

std::string UpperOem(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(plat::UpperCase(kOem, static_cast<std::uint8_t>(c)));
  return upper;
}

}  // namespace qelcmd
