/*
 * Turns the text values of [Launch] into checked settings and writes them back as text. The
 * readers go through ReadSetting and, for numbers, DecimalInteger, whose empty result stands for a
 * missing or malformed value and lets the caller pick its default. The closing state is stored
 * apart from the preferences, so saving one leaves the other's keys alone.
 */
#include "launcher/launch_settings.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "common/ini_file.h"

namespace {

constexpr char kLaunch[] = "Launch";
constexpr int kMaxDelay = 59;  // the longest pause the clock's wait is made for

ShortString ReadSetting(const char* key) {
  ShortString value;
  ReadIniString(kLaunch, key, ShortString(), value);
  return value;
}

// A decimal integer with an optional sign, blanks around it allowed.
std::optional<int> DecimalInteger(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  // from_chars accepts a minus sign but no plus, so a plus is taken off first.
  if (text.starts_with('+')) text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must reach the end of the text: "12x" fails here, as does a value too large for
  // int.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<WindowPlacement> ReadWindowPlacement() {
  const ShortString value = ReadSetting("XYWH");
  const std::string_view text = value.view();
  const std::size_t first = text.find(',');
  // A missing comma passes npos on to the later searches, so the one test on third covers all
  // three.
  const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
  const std::size_t third = second == std::string_view::npos ? second : text.find(',', second + 1);
  if (third == std::string_view::npos) return std::nullopt;
  const std::optional<int> left = DecimalInteger(text.substr(0, first));
  // In "200,120,320,260" the commas stand at 3, 7 and 11, so top is the 3 characters from 4,
  // "120".
  const std::optional<int> top = DecimalInteger(text.substr(first + 1, second - first - 1));
  const std::optional<int> width = DecimalInteger(text.substr(second + 1, third - second - 1));
  const std::optional<int> height = DecimalInteger(text.substr(third + 1, 10));
  if (!left || !top || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  return WindowPlacement{*left, *top, *width, *height};
}

void ReadStartDelay(LaunchSettings& settings) {
  // A value of 75 becomes 59, and -3 becomes 0.
  settings.StartDelay = std::clamp(DecimalInteger(ReadSetting("WaitInt").view()).value_or(5), 0, kMaxDelay);
}

void ReadAutoLaunch(LaunchSettings& settings) {
  settings.AutoLaunch = ReadSetting("LaunchAll") == "ON";
  settings.TerminateAfterLaunch = settings.AutoLaunch && ReadSetting("Terminate") == "ON";
}

void SavePreferences(const LaunchSettings& settings) {
  WriteIniString(kLaunch, "LaunchAll", settings.AutoLaunch ? "ON" : "OFF", ShortString());
  if (settings.AutoLaunch && settings.TerminateAfterLaunch)
    WriteIniString(kLaunch, "Terminate", "ON", ShortString());
  else
    DeleteIniKey(kLaunch, "Terminate", ShortString());
  WriteIniString(kLaunch, "WaitInt", std::to_string(settings.StartDelay), ShortString());
}

void SaveClosingState(const WindowPlacement& placement, const ModuleTable& table, const std::vector<bool>& checked) {
  WriteIniString(kLaunch, "XYWH",
                 std::to_string(placement.left) + "," + std::to_string(placement.top) + "," +
                     std::to_string(placement.width) + "," + std::to_string(placement.height),
                 ShortString());
  DeleteIniKey(kLaunch, "NotChecked", ShortString());
  // checked is indexed by table row and must hold at least as many entries.
  for (std::size_t row = 0; row < table.size(); ++row)
    if (!checked[row]) AppendIniKey(kLaunch, "NotChecked", table[row].Caption, ShortString());
}
