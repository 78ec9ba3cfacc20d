// A reader of the shell link (.LNK) binary format, so that tests see a link
// as the Explorer shell reads it, not through the shell that wrote it: the
// header (the link's flags, the target's attributes, icon index, show
// command, hotkey), the LinkTargetIDList (its items, checked for their
// sizes), the LinkInfo (the target's local base path and common path
// suffix) and the StringData (name, relative path, working directory,
// arguments, icon location). Strings come back in UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

struct ShellLinkFile {
  std::uint32_t flags = 0;           // LinkFlags of the header
  std::uint32_t fileAttributes = 0;  // the target's, as the link recorded them
  std::int32_t iconIndex = 0;
  std::uint32_t showCommand = 0;     // 1 normal, 3 maximised, 7 minimised
  std::uint16_t hotKey = 0;
  std::size_t idListItems = 0;       // items of the LinkTargetIDList (0: none)
  std::string localBasePath;         // LinkInfo: the target on a local volume
  std::string commonPathSuffix;      // LinkInfo: what follows the base path
  std::string name;                  // StringData, each empty where the link has none
  std::string relativePath;
  std::string workingDirectory;
  std::string arguments;
  std::string iconLocation;

  // The target as LinkInfo names it: the base path and the suffix.
  std::string Target() const { return localBasePath + commonPathSuffix; }
};

// The link file's bytes read into link; empty, or what is wrong with them.
std::string ReadShellLink(const std::string& bytes, ShellLinkFile& link);

}  // namespace testing_support
