/*
 * Checks that NormalizeKey rewrites a ShortString in place: blanks and control characters
 * disappear, letters become capitals by the pairs of a DOS code page, and other codes stay. One
 * test runs whole strings through a table, the other compares single codes with a separately
 * written list of pairs.
 */
#include "common/canonical.h"

#include <gtest/gtest.h>

TEST(NormalizeKey, Table) {
  struct Case {
    const char* text;
    const char* canonical;
  } cases[] = {
      {" Wait Int = 5", "WAITINT=5"},
      {"C:\\Program Files\\My Dir", "C:\\PROGRAMFILES\\MYDIR"},
      {"\x84", "\x8E"},          // ä -> Ä
      {"\xE7", "\xE8"},          // þ -> Þ
      {"\xE1", "\xE1"},          // ß stays
      {"\x98\xD5", "\x98\xD5"},  // ÿ and dotless i have no capital partner
      {"\x81\x87\xEC\xA4", "\x9A\x80\xED\xA5"},
      {"\t\r\n\x01 \x1F", ""},  // control characters vanish like blanks
      {"[ launch ]", "[LAUNCH]"},
      {"WAITINT=5", "WAITINT=5"},  // canonical text stays as it is
      {"a\x7F" "b", "A\x7F" "B"},
  };
  for (const Case& c : cases) {
    ShortString text(c.text);
    NormalizeKey(text);
    EXPECT_EQ(text, c.canonical) << c.text;
    // The second pass must change nothing, so a key that is already normalized can go through
    // again.
    NormalizeKey(text);
    EXPECT_EQ(text, c.canonical) << "twice: " << c.text;
  }
}

TEST(NormalizeKey, EveryCodeOfThePageFollowsTheTable) {
  static constexpr unsigned char kPairs[][2] = {
      {129, 154}, {130, 144}, {131, 182}, {132, 142}, {133, 183}, {134, 143}, {135, 128}, {136, 210},
      {137, 211}, {138, 212}, {139, 216}, {140, 215}, {141, 222}, {145, 146}, {147, 226}, {148, 153},
      {149, 227}, {150, 234}, {151, 235}, {155, 157}, {160, 181}, {161, 214}, {162, 224}, {163, 233},
      {164, 165}, {198, 199}, {208, 209}, {228, 229}, {231, 232}, {236, 237}};
  // Starts at 33 because blanks and control characters are dropped, which would leave no character
  // for code(0) to read.
  for (int c = 33; c < 256; ++c) {
    // For example 'a' (97) expects 65, 132 expects 142 from kPairs, and 225, which has no pair
    // there, expects itself.
    int expected = c >= 'a' && c <= 'z' ? c - 32 : c;
    for (const auto& p : kPairs)
      if (p[0] == c) expected = p[1];
    ShortString text(std::string(1, static_cast<char>(c)));
    NormalizeKey(text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text.code(0), expected) << c;
  }
}
