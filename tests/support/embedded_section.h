// What an executable carries in one of its ELF sections, as a packager or
// administrator reads it (objcopy, readelf).
#pragma once

#include <string>

namespace testing_support {

// The bytes of the section; empty when the program has none.
std::string EmbeddedSection(const std::string& program, const std::string& section);

}  // namespace testing_support
