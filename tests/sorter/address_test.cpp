#include "sorter/address.h"

#include <gtest/gtest.h>

using sorter::CutAddress;
using sorter::CutAtBrace;
using sorter::RoutingKey;

namespace {

struct Cut {
  const char* text;
  const char* cut;
};

void ExpectCuts(void (*operation)(ShortString&), std::initializer_list<Cut> cases) {
  for (const Cut& c : cases) {
    ShortString text(c.text);
    operation(text);
    EXPECT_EQ(text, c.cut) << c.text;
  }
}

}  // namespace

TEST(CutAddress, KeepsTheLeadingAddressPart) {
  ExpectCuts(CutAddress, {
      {"BOB@EXAMPLE.COM(BOBSMITH)", "BOB@EXAMPLE.COM"},    // a comment after the "@" is cut
      {"BOB(SMITH)@EXAMPLE.COM", "BOB(SMITH)@EXAMPLE.COM"},  // before the "@" parentheses stay
      {"<BOB@EXAMPLE.COM>", ""},                             // the walk stops at the first character
      {"BOB@EXAMPLE.COM>", "BOB@EXAMPLE.COM"},
      {"A'B-C.D&E+F_G,H/I=J~K#L`M@X", "A'B-C.D&E+F_G,H/I=J~K#L`M@X"},  // only address characters
      {"J\x81RGEN@M\x9A" "NCHEN.DE", "J\x81RGEN@M\x9A" "NCHEN.DE"},      // every code from 128 on
      {"BOB@A@B", "BOB@A@B"},
      {"BOB SMITH", "BOB"},
      {"BOB;X", "BOB"},
      {"BOB{NOTE}", "BOB"},
      {"BOB\tX", "BOB"},
      {"", ""},
  });
}

TEST(CutAtBrace, CutsTheAnnotationAndTrailingBlanks) {
  ExpectCuts(CutAtBrace, {
      {"SMTP {Internet mail}", "SMTP"},
      {"SMTP   ", "SMTP"},
      {"  SMTP", "  SMTP"},
      {"{only a comment}", ""},
      {"A{B}C{D}", "A"},
      {"", ""},
  });
}

TEST(RoutingKey, IsTheCanonicalDomainOrNone) {
  struct Case {
    const char* address;
    const char* key;
  } cases[] = {
      {"bob@Example.Com", "EXAMPLE.COM"},
      {"bob @ exa mple.com", "EXAMPLE.COM"},             // blanks vanish before the cut
      {"Bob Smith <bob@example.com>", "NONE"},           // the cut stops before "<": no "@" left
      {"bob@example.com (Bob Smith)", "EXAMPLE.COM"},    // the comment in parentheses is cut
      {"bob@example.com(Bob)", "EXAMPLE.COM"},
      {"bob", "NONE"},
      {"bob@", ""},
      {"bob@a@b", "A@B"},
      {"", "NONE"},
      {"m\x81ller@m\x81nchen.de", "M\x9A" "NCHEN.DE"},  // code page 850 letters upper-cased
  };
  for (const Case& c : cases) EXPECT_EQ(RoutingKey(c.address), c.key) << c.address;
}
