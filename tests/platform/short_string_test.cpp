/*
 * Pins down how ShortString behaves at its limits: text beyond 255 characters is dropped without
 * an error, order goes by unsigned bytes, and edits count positions from zero.
 */
#include "platform/short_string.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShortString, JoinsAreCutAt255Characters) {
  const ShortString a(std::string(200, 'a'));
  const ShortString joined = a + std::string(100, 'b');
  EXPECT_EQ(joined.size(), 255u);
  // All 200 of the a's stay and the first 55 b's fill positions 200 to 254.
  EXPECT_EQ(joined[254], 'b');
  EXPECT_EQ(ShortString(std::string(300, 'x')).size(), 255u);
  ShortString s(std::string(255, 'c'));
  s.push_back('d');
  s += "more";
  EXPECT_EQ(s.size(), 255u);
  EXPECT_EQ(s.back(), 'c');
  EXPECT_EQ(std::string(s.c_str()).size(), 255u);  // kept zero-terminated
}

TEST(ShortString, ComparesBytesUnsignedWithPrefixFirst) {
  EXPECT_LT(ShortString("801 X"), ShortString("900"));
  EXPECT_LT(ShortString("90"), ShortString("900"));  // a prefix is the smaller one
  EXPECT_GE(ShortString("999"), ShortString("900"));
  EXPECT_GT(ShortString("\x82"), ShortString("z"));  // bytes above 127 sort after ASCII
}

TEST(ShortString, EditsInPlace) {
  ShortString s("C:\\QEL3\\GATES");
  s.erase(2, 1);
  EXPECT_EQ(s, "C:QEL3\\GATES");
  s.truncate(6);
  EXPECT_EQ(s, "C:QEL3");
  EXPECT_EQ(s.substr(2), "QEL3");
  // Position 10 lies past the six characters left, which gives an empty string where
  // std::string::substr would throw.
  EXPECT_EQ(s.substr(10), "");
  s.resize(8, '!');
  EXPECT_EQ(s, "C:QEL3!!");
}
