/*
 * Sets one UTF-8 variable and checks that the environment listing gives it back converted to
 * whichever code page is asked for.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"

TEST(Environment, EntriesAreInTheProgramsCodePage) {
  const testing_support::ScopedEnv set("QEL_ENV_TEST", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC");  // "Grüß €" in UTF-8
  bool seenOem = false, seenAnsi = false;
  // The entry may stand anywhere in the list, so one match among all is enough.
  for (const ShortString& e : plat::EnvironmentEntries(plat::CodePage::kOem850))
    seenOem |= e == "QEL_ENV_TEST=Gr\x81\xE1 ?";  // code page 850 has no euro sign
  for (const ShortString& e : plat::EnvironmentEntries(plat::CodePage::kAnsi1252))
    seenAnsi |= e == "QEL_ENV_TEST=Gr\xFC\xDF \x80";
  EXPECT_TRUE(seenOem);
  EXPECT_TRUE(seenAnsi);
}
