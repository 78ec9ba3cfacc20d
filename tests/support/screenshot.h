// Pictures of the forms that GUI tests show, saved in the build tree
// (tests/screenshots/NAME.png), so that a person can look at them.
#pragma once

#include <string>

class QWidget;

namespace testing_support {

// Renders the widget as it is now and saves it; returns the file's path,
// empty when it could not be saved.
std::string SaveScreenshot(QWidget& widget, const std::string& name);

}  // namespace testing_support
