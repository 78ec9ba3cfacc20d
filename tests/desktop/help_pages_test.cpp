// The help as the build makes it from its source pages: a page for every
// help context the programs open, every link leads to a page that is there,
// and QEL3.HLP, the file the programs look for, leads a browser to the contents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(HelpPages, EveryContextOfTheProgramsHasItsPageAndEveryLinkLeadsToOne) {
  const fs::path help(QEL_HELP_DIR);
  // StartDeck, Preferences, Properties; the directory picker's 0 opens the contents.
  const std::pair<const char*, const char*> topics[] = {
      {"380.HTM", "<h1>QEL StartDeck</h1>"}, {"382.HTM", "<h1>Preferences</h1>"},
      {"384.HTM", "<h1>Properties of a module</h1>"}, {"INDEX.HTM", "<h1>Contents</h1>"}};
  for (const auto& [page, title] : topics) EXPECT_NE(Read(help / "HELP" / page).find(title), std::string::npos) << page;

  std::set<std::string> pages, linked;
  const std::regex link("(href|src)=\"([^\"#]+)");
  for (const fs::directory_entry& file : fs::directory_iterator(help / "HELP")) {
    pages.insert(file.path().filename().string());
    if (file.path().extension() != ".HTM") continue;
    const std::string html = Read(file.path());
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << file.path();
    EXPECT_EQ(html.find("@TOPICS@"), std::string::npos) << file.path();
    for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it) {
      const std::string target = (*it)[2];
      EXPECT_TRUE(fs::is_regular_file(help / "HELP" / target)) << target << " in " << file.path();
      linked.insert(target);
    }
  }
  // The contents lead to every page.
  pages.erase("INDEX.HTM");
  for (const std::string& page : pages) EXPECT_TRUE(linked.contains(page)) << page << " is linked from nowhere";
  EXPECT_NE(Read(help / "QEL3.HLP").find("url=HELP/INDEX.HTM"), std::string::npos);
}
