/*
 * Checks how an address is rewritten from the two tables in GATES below the configured root
 * directory. Most cases go through one helper, which builds a fresh gateway tree, writes the
 * wanted tables, and has the address changed in place, so no case sees another's files. The last
 * test builds its tree by hand, because it needs a table that exists but cannot be read.
 */
#include "sorter/address_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sorter/gateway_tree.h"

using sorter_testing::GatewayTree;

namespace {

// An empty list means that the file is absent, not that it is empty. The difference matters, since
// a DOMAINS.CNV that is merely present keeps NICKNAMS.TXT from being used.
struct Tables {
  std::vector<std::string> domains;    // GATES\DOMAINS.CNV; none when empty
  std::vector<std::string> nicknames;  // GATES\NICKNAMS.TXT; none when empty
};

std::string Rewritten(const Tables& tables, const char* address) {
  GatewayTree tree;
  if (!tables.domains.empty()) tree.Write("GATES/DOMAINS.CNV", sorter_testing::CrLf(tables.domains));
  if (!tables.nicknames.empty()) tree.Write("GATES/NICKNAMS.TXT", sorter_testing::CrLf(tables.nicknames));
  sorter::SorterConfig config;
  config.rootDir = "C:\\QEL3";
  ShortString rewritten = address;
  sorter::RewriteAddress(config, rewritten);
  return rewritten.str();
}

}  // namespace

TEST(RewriteAddress, TheFirstLinesThatFitDecide) {
  const std::vector<std::string> none;
  struct Case {
    const char* what;
    Tables tables;
    const char* address;
    const char* result;
  } cases[] = {
      {"a nickname in any case and with blanks", {{"bob=R@D2.example"}, none}, "b o b", "R@D2.example"},
      {"the value exactly as written", {{"bob = R@D2"}, none}, "BOB", " R@D2"},
      {"an annotation after the canonical address", {{"BOB={X}"}, none}, "bob", "BOB{X}"},
      {"a replacement and an annotation, annotation first", {{"BOB={X}", "BOB=R@D2"}, none}, "bob", "R@D2{X}"},
      {"a replacement and an annotation, replacement first", {{"BOB=R@D2", "BOB={X}"}, none}, "bob", "R@D2{X}"},
      {"an annotation naming a full address wins alone", {{"BOB=R@D2{X}", "BOB=Q@D3"}, none}, "bob", "R@D2{X}"},
      {"a domain key", {{"@D1=@D2"}, none}, "L@D1", "L@D2"},
      {"a domain key covers the domain's start", {{"@D1=@D2"}, none}, "L@D1.X", "L@D2.X"},
      {"a domain value without @", {{"@D1=D3"}, none}, "L@d1", "LD3"},
      {"the domain line first", {{"@D1=@D2", "L@D1=L2@D3"}, none}, "L@D1", "L@D2"},
      {"the address line first", {{"L@D1=L2@D3", "@D1=@D2"}, none}, "L@D1", "L2@D3"},
      {"an empty value is no hit", {{"BOB=", "BOB=R@D2"}, none}, "bob", "R@D2"},
      {"a line without = is key and value", {{"ALIAS"}, none}, "alias", "ALIAS"},
      {"a comment after the address is not compared", {{"bob@d1=R@D2"}, none}, "bob@d1 (Bob Smith)", "R@D2"},
      {"no line fits", {{"ALICE=A@D1", "@D9=@D8"}, none}, "bob@d1", "bob@d1"},
      {"NICKNAMS.TXT without DOMAINS.CNV", {{}, {"bob=N@NICK"}}, "bob", "N@NICK"},
      {"DOMAINS.CNV shadows NICKNAMS.TXT, also without a fitting line", {{"ALICE=A@D1"}, {"bob=N@NICK"}}, "bob",
       "bob"},
      {"no table", {}, "bob", "bob"},
      // An address that begins with "<" has an empty canonical form; it is not
      // replaced by a blank or comment line of the table.
      {"an empty canonical address", {{";list of nicknames", "   ", "[x]"}, none}, "<bob@d1>", "<bob@d1>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewritten(c.tables, c.address), c.result) << c.what;
}

// A directory under the table's name makes it present but unreadable. The nickname line would give
// "N@NICK", so an unchanged "bob" shows that there is no fallback to the second table.
TEST(RewriteAddress, ADomainsTableThatCannotBeReadLeavesTheAddress) {
  GatewayTree tree;
  tree.dos().MakeDir("QEL3/GATES/DOMAINS.CNV");  // present, but access is denied
  tree.Write("GATES/NICKNAMS.TXT", "bob=N@NICK\r\n");
  sorter::SorterConfig config;
  config.rootDir = "C:\\QEL3";
  ShortString address = "bob";
  sorter::RewriteAddress(config, address);
  EXPECT_EQ(address, "bob");
}
