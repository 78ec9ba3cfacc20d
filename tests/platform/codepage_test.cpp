#include "platform/codepage.h"
#include "platform/name_lookup.h"

#include <gtest/gtest.h>

#include <string>

using plat::CodePage;

TEST(CodePage, EveryByteRoundTripsThroughUtf8) {
  for (CodePage page : {CodePage::kOem850, CodePage::kAnsi1252}) {
    for (int c = 0; c < 256; ++c) {
      const std::string byte(1, static_cast<char>(c));
      std::string back;
      ASSERT_TRUE(plat::FromUtf8(page, plat::ToUtf8(page, byte), back)) << c;
      EXPECT_EQ(back, byte) << c;
    }
  }
}

TEST(CodePage, AccentedLettersMapToTheirPageBytes) {
  const std::string utf8 = "caf\xC3\xA9 \xC3\x84rger";  // "café Ärger"
  std::string oem, ansi;
  ASSERT_TRUE(plat::FromUtf8(CodePage::kOem850, utf8, oem));
  ASSERT_TRUE(plat::FromUtf8(CodePage::kAnsi1252, utf8, ansi));
  EXPECT_EQ(oem, "caf\x82 \x8Erger");
  EXPECT_EQ(ansi, "caf\xE9 \xC4rger");
  std::string converted = oem;
  plat::OemToAnsi(converted);
  EXPECT_EQ(converted, ansi);
  plat::AnsiToOem(converted);
  EXPECT_EQ(converted, oem);
}

TEST(CodePage, CharactersOutsideThePageAreNotRepresentable) {
  std::string out;
  EXPECT_FALSE(plat::FromUtf8(CodePage::kOem850, "\xE2\x82\xAC", out));    // euro sign: 1252 only
  EXPECT_TRUE(plat::FromUtf8(CodePage::kAnsi1252, "\xE2\x82\xAC", out));
  EXPECT_FALSE(plat::FromUtf8(CodePage::kAnsi1252, "\xE2\x94\x82", out));  // box line: 850 only
  EXPECT_FALSE(plat::FromUtf8(CodePage::kOem850, "\xC3", out));            // broken UTF-8
  EXPECT_FALSE(plat::FromUtf8(CodePage::kOem850, "\xE4\xB8\xAD", out));    // a CJK character
}

TEST(CodePage, ConversionFallsBackToLookAlikes) {
  EXPECT_EQ(plat::AnsiToOemChar(0x80), 'E');   // euro
  EXPECT_EQ(plat::AnsiToOemChar(0x8A), 'S');   // S caron
  EXPECT_EQ(plat::OemToAnsiChar(0xC4), '-');   // box line
  EXPECT_EQ(plat::OemToAnsiChar(0x9C), 0xA3);  // pound sign exists in both
}

TEST(CodePage, UpperCasingFollowsEachPage) {
  EXPECT_EQ(plat::UpperCase(CodePage::kOem850, 132), 142);   // ä -> Ä
  EXPECT_EQ(plat::UpperCase(CodePage::kOem850, 225), 225);   // ß stays
  EXPECT_EQ(plat::UpperCase(CodePage::kOem850, 152), 152);   // ÿ has no capital in 850
  EXPECT_EQ(plat::UpperCase(CodePage::kAnsi1252, 0xE4), 0xC4);
  EXPECT_EQ(plat::UpperCase(CodePage::kAnsi1252, 0xFF), 0x9F);
  EXPECT_EQ(plat::UpperCase(CodePage::kAnsi1252, 0xF7), 0xF7);  // division sign
  EXPECT_EQ(plat::UpperCase(CodePage::kAnsi1252, 'q'), 'Q');
}

TEST(CodePage, NamesFoldAsEachPageUpperCasesThem) {
  // The name lookup folds host names in Unicode; a letter and its capital in
  // either page fold alike, and nothing else is taken for a letter.
  for (const CodePage page : {CodePage::kOem850, CodePage::kAnsi1252}) {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      const std::uint8_t capital = plat::UpperCase(page, byte);
      if (capital != byte) {
        EXPECT_EQ(plat::UpperCase(plat::ToUnicode(page, byte)), plat::ToUnicode(page, capital)) << b;
      }
      EXPECT_EQ(plat::FoldName(page, std::string(1, static_cast<char>(byte))),
                plat::FoldName(plat::ToUtf8(page, std::string(1, static_cast<char>(capital)))))
          << b;
    }
  }
  EXPECT_EQ(plat::UpperCase(U'\u00FF'), U'\u0178');  // ÿ: 1252 has its capital, 850 has none
  EXPECT_EQ(plat::UpperCase(U'\u0131'), U'\u0131');  // dotless i of 850 has no capital there
  EXPECT_EQ(plat::UpperCase(U'\u00DF'), U'\u00DF');
}
