// Command lines by the Win32 rules: how they split, how arguments are
// quoted, and that a built command line splits back into its arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, SplitsByTheWin32Rules) {
  const struct {
    const char* line;
    Words words;
  } kCases[] = {
      {"", {}},
      {" \t ", {}},
      {"a  b\tc", {"a", "b", "c"}},
      {R"("a b" c)", {"a b", "c"}},
      {R"(a"b c"d)", {"ab cd"}},
      {R"(a "" b)", {"a", "", "b"}},
      {R"("unclosed x)", {"unclosed x"}},
      {R"(C:\QEL3\ \\server\share)", {R"(C:\QEL3\)", R"(\\server\share)"}},  // no quote follows
      {R"(a\"b)", {R"(a"b)"}},                                              // 2n+1: a literal quote
      {R"(a\\"b c")", {R"(a\b c)"}},                                        // 2n: the quote groups
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"("a\\\\" b)", {R"(a\\)", "b"}},
      {R"("a""b" c)", {R"(a"b)", "c"}},  // "" inside quotes: a quote, and the quotes go on
      {R"(a"b"" c d)", {R"(ab" c d)"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(plat::SplitCommandLine(c.line), c.words) << c.line;
}

TEST(CommandLine, QuotesOnlyWhatNeedsIt) {
  const struct {
    const char* argument;
    const char* quoted;
  } kCases[] = {
      {"PLAIN", "PLAIN"},
      {R"(C:\DIR\)", R"(C:\DIR\)"},
      {"a&b|c;d", "a&b|c;d"},
      {"", R"("")"},
      {"a b", R"("a b")"},
      {"a\tb", "\"a\tb\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\MY DIR\)", R"("C:\MY DIR\\")"},
      {R"(a\"b)", R"("a\\\"b")"},
  };
  for (const auto& c : kCases) EXPECT_EQ(plat::QuoteArgument(c.argument), c.quoted) << c.argument;
}

TEST(CommandLine, BuiltLinesSplitBackIntoTheirArguments) {
  const Words kArgumentLists[] = {
      {"PROG.EXE", "a", "b c"},
      {"", "", ""},
      {R"(\\server\share\)", R"(end\)", R"(\")", R"(\\")", R"(a\\b)"},
      {"\"", "\"\"", "a\"\"b", "\"quoted\""},
      {"$(touch pwned)", "a&b|c;d", "%1", "`x`"},
      {"\t", " lead", "trail ", "in  side"},
  };
  for (const Words& arguments : kArgumentLists) {
    const std::string line = plat::BuildCommandLine(arguments);
    EXPECT_EQ(plat::SplitCommandLine(line), arguments) << line;
  }
}

}  // namespace
