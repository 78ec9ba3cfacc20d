/*
 * Builds and recognises replacement names, and reduces an open replacement's sharing to the hold
 * it keeps in place.
 */
#include "platform/replacement_series.h"

#include <cctype>

#include "platform/file_services.h"
#include "platform/sharing.h"

namespace plat {

std::string ReplacementName(std::string_view base, int n) {
  return std::string(base) + (n == 0 ? "" : std::to_string(n)) + ".$$$";
}

bool IsReplacementName(std::string_view name, std::string_view base) {
  constexpr std::string_view kEnd = ".$$$";
  // The length test keeps name[i] in range and the subtraction for number from wrapping below
  // zero.
  if (name.size() < base.size() + kEnd.size() || !name.ends_with(kEnd)) return false;
  for (std::size_t i = 0; i < base.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(base[i])))
      return false;
  const std::string_view number = name.substr(base.size(), name.size() - base.size() - kEnd.size());
  if (number.empty()) return true;
  // 1 to 99, as the series numbers them.
  const bool digits = number.find_first_not_of("0123456789") == std::string_view::npos;
  // Refuses "0" and "07", which the series never holds: number 0 is written without digits.
  return digits && number.size() <= 2 && number[0] != '0';
}

void FileServices::NarrowForItsName(DosFile& replacement) {
  // mode_ must still be the old mode here, since the marks to give back follow from it.
  NarrowSharing(replacement.handle_, replacement.mode_, kReplacementInPlace);
  replacement.mode_ = kReplacementInPlace;
}

}  // namespace plat
