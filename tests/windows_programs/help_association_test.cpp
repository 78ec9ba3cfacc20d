// The help on Windows without QEL_HELP_VIEWER: the topic's page is opened
// with the program that the system's file associations name for .HTM files,
// through the shell's execute, as a user's browser opens it. The test names
// a program of its own for .HTM files while it runs (in HKEY_CLASSES_ROOT:
// Wine reads no associations of a user's own), and takes it back after.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui_services.h"
#include "tests/launcher/standin_modules.h"
#include "tests/support/dos_tree.h"
#include "tests/support/scoped_env.h"

// After the layer's headers, whose names windows.h would rename.
#include "platform/win32_host.h"

using launcher_testing::StandInModules;
using testing_support::DosTree;
using testing_support::ScopedEnv;

namespace {

constexpr wchar_t kPageClass[] = L"QELTest.HelpPage";

void SetDefaultValue(const std::wstring& key, const std::wstring& value) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

// The class of .htm files before the test's; empty when there was none.
std::wstring HtmClass() {
  wchar_t value[256] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  return RegGetValueW(HKEY_CLASSES_ROOT, L".htm", nullptr, RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS
             ? std::wstring(value)
             : std::wstring();
}

// .HTM files open with a program of the test's own while it lives.
class HtmAssociation {
 public:
  explicit HtmAssociation(const std::string& program) : before_(HtmClass()) {
    SetDefaultValue(std::wstring(kPageClass) + L"\\shell\\open\\command", L"\"" + plat::Wide(program) + L"\" \"%1\"");
    SetDefaultValue(L".htm", kPageClass);
  }
  ~HtmAssociation() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kPageClass);
    if (before_.empty()) RegDeleteTreeW(HKEY_CLASSES_ROOT, L".htm");
    else SetDefaultValue(L".htm", before_);
  }
  HtmAssociation(const HtmAssociation&) = delete;
  HtmAssociation& operator=(const HtmAssociation&) = delete;

 private:
  std::wstring before_;
};

}  // namespace

TEST(WindowsHelp, TheTopicsPageOpensWithTheProgramWindowsOpensHtmFilesWith) {
  DosTree tree;
  tree.Write("QEL3/QEL3.HLP", "help");
  tree.Write("QEL3/HELP/380.HTM", "<html>StartDeck</html>");
  tree.Write("QEL3/HELP/INDEX.HTM", "<html>Contents</html>");
  const StandInModules browser(tree);
  browser.Put("BROWSER.EXE");
  const HtmAssociation association(tree.Host("BROWSER.EXE"));
  const ScopedEnv noViewer("QEL_HELP_VIEWER", nullptr);

  ASSERT_TRUE(plat::RunHelpViewer(tree.Host("QEL3/QEL3.HLP"), 380));
  ASSERT_TRUE(plat::RunHelpViewer(tree.Host("QEL3/QEL3.HLP"), 0));
  const std::vector<launcher_testing::ModuleStart> starts = browser.Starts(2);
  ASSERT_EQ(starts.size(), 2u);
  std::set<std::vector<std::string>> pages;  // the two browsers run side by side
  for (const auto& start : starts) pages.insert(start.arguments);
  EXPECT_EQ(pages, (std::set<std::vector<std::string>>{{tree.Host("QEL3/HELP/380.HTM")},
                                                       {tree.Host("QEL3/HELP/INDEX.HTM")}}));
}
