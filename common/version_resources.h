// The version information of the Windows programs, the texts of their
// version resources. Each executable carries its own text in the section
// .qel_version of its ELF file (QEL_EMBED_VERSION_RESOURCE), where
// `readelf -p .qel_version PROGRAM` shows it, and prints it for --version.
#pragma once

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

inline constexpr char kSetupVersionText[] =
    "FileDescription: Setup Application\n"
    "FileVersion: 3.1.0.100\n"
    "Comments: This application starts up the actual installation program.\n";

inline constexpr char kInstallerVersionText[] =
    "FileVersion: 3.11.0.100\n"
    "Comments: This QEL installation program can only be started by SETUP.EXE\n";

// Puts a version text into the executable; once per program, at namespace scope.
#define QEL_EMBED_VERSION_RESOURCE(text) \
  [[gnu::used, gnu::section(".qel_version")]] constexpr auto kEmbeddedVersionResource = std::to_array(text)

// Prints the text and answers true when the only parameter is --version.
inline bool PrintVersionIfAsked(int argc, char** argv, std::string_view text) {
  if (argc != 2 || std::strcmp(argv[1], "--version") != 0) return false;
  std::fwrite(text.data(), 1, text.size(), stdout);
  return true;
}
