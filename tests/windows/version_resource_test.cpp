// The version resource of the Windows build's programs: a VERSIONINFO whose
// string table holds every line the program prints for --version, and whose
// numeric file version is that of its FileVersion line, as Explorer's
// properties and any installer read it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32_host.h"
#include "tests/support/child_process.h"

namespace {

// A value of the resource's string table (language 0409, code page 1252); empty when there is none.
std::string ResourceValue(const std::vector<char>& info, const std::string& key) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = plat::Wide("\\StringFileInfo\\040904E4\\" + key);
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return {};
  return plat::Utf8(std::wstring_view(static_cast<const wchar_t*>(value), length - 1));
}

}  // namespace

TEST(VersionResource, EveryProgramCarriesItsVersionTextAsAVersionInfo) {
  for (const char* program : {"qelsort", "qelwsort", "privreset", "qelcmd"}) {
    const std::string exe = std::string(std::getenv("QEL_BIN")) + "/" + program + ".exe";
    testing_support::ChildProcess child(exe, {"--version"});
    const std::string text = child.ReadAll();
    ASSERT_EQ(child.Wait(), 0) << program;

    const std::wstring wide = plat::Wide(exe);
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(wide.c_str(), &ignored));
    ASSERT_FALSE(info.empty()) << program << " has no version resource";
    ASSERT_TRUE(GetFileVersionInfoW(wide.c_str(), 0, static_cast<DWORD>(info.size()), info.data())) << program;

    std::istringstream lines(text);
    std::string fileVersion;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t colon = line.find(": ");
      ASSERT_NE(colon, std::string::npos) << program << ": " << line;
      const std::string key = line.substr(0, colon);
      EXPECT_EQ(ResourceValue(info, key), line.substr(colon + 2)) << program << ": " << key;
      if (key == "FileVersion") fileVersion = line.substr(colon + 2);
    }
    std::string original = std::string(program) + ".EXE";
    for (char& c : original) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ResourceValue(info, "OriginalFilename"), original) << program;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) << program;
    std::ostringstream numbers;
    numbers << HIWORD(fixed->dwFileVersionMS) << '.' << LOWORD(fixed->dwFileVersionMS) << '.'
            << HIWORD(fixed->dwFileVersionLS) << '.' << LOWORD(fixed->dwFileVersionLS);
    EXPECT_EQ(numbers.str(), fileVersion) << program;
  }
}
