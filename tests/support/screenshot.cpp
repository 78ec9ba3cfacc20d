/*
 * Paints the widget into a pixmap and writes it as a PNG file.
 */
#include "tests/support/screenshot.h"

#include <QPixmap>
#include <QWidget>

#include <filesystem>

namespace testing_support {

std::string SaveScreenshot(QWidget& widget, const std::string& name) {
  const std::filesystem::path dir(QEL_SCREENSHOT_DIR);
  std::error_code ec;
  // An error is not checked here, since saving then fails and gives the empty path.
  std::filesystem::create_directories(dir, ec);
  const std::string path = (dir / (name + ".png")).string();
  return widget.grab().save(QString::fromStdString(path), "PNG") ? path : std::string();
}

}  // namespace testing_support
