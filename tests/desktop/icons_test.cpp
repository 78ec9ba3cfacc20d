// The programs' icons: the PNG sizes kept in icons/png are renderings of
// the drawings icons/*.svg as they stand (scripts/render-icons makes them),
// checked by rendering each drawing again where rsvg-convert (Debian
// librsvg2-bin) is installed.
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/dos_tree.h"

namespace fs = std::filesystem;

namespace {

constexpr char kRenderer[] = "/usr/bin/rsvg-convert";
// Each size needs its directory icons/png/NxN with a picture of every drawing.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The share of pixels whose channels differ by more than a little.
double DifferentPixels(const QImage& a, const QImage& b) {
  // One common format, so that the channels compare alike however each PNG was stored.
  const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
  int different = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int column = 0; column < x.width(); ++column) {
      const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
      // One channel is enough: a difference of 8 still passes, 9 counts the pixel.
      if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 || std::abs(qBlue(p) - qBlue(q)) > 8 ||
          std::abs(qAlpha(p) - qAlpha(q)) > 8)
        ++different;
    }
  // Both images must have the same size and not be empty: y is read within x's bounds, and no
  // pixels would mean 0 / 0. The test asserts this before it calls.
  return double(different) / (x.width() * x.height());
}

}  // namespace

TEST(Icons, TheKeptSizesAreRenderingsOfTheDrawings) {
  if (!fs::exists(kRenderer)) GTEST_SKIP() << "no rsvg-convert (Debian librsvg2-bin) to render the drawings";
  const testing_support::DosTree scratch;
  int drawings = 0;
  for (const fs::directory_entry& drawing : fs::directory_iterator(QEL_ICON_DIR)) {
    if (drawing.path().extension() != ".svg") continue;
    ++drawings;
    const std::string name = drawing.path().stem().string();
    for (const int size : kSizes) {
      const std::string kept = std::string(QEL_ICON_DIR) + "/png/" + std::to_string(size) + "x" + std::to_string(size) + "/" + name + ".png";
      const std::string rendered = scratch.Host(name + std::to_string(size) + ".png");
      testing_support::ChildProcess render(kRenderer, {"-w", std::to_string(size), "-h", std::to_string(size), "-o",
                                                       rendered, drawing.path().string()});
      // The picture is complete only once the renderer has ended, so the wait comes before the
      // load.
      ASSERT_EQ(render.Wait(), 0) << name;
      const QImage keptImage(QString::fromStdString(kept)), renderedImage(QString::fromStdString(rendered));
      ASSERT_FALSE(keptImage.isNull()) << kept << " is missing: run scripts/render-icons";
      ASSERT_EQ(keptImage.size(), renderedImage.size()) << kept;
      // Under one pixel in a hundred may differ: at 16x16, 2 of 256 pass (0.0078) and 3 fail
      // (0.0117). A failure here lets the loop go on, so one run names every stale picture.
      EXPECT_LT(DifferentPixels(keptImage, renderedImage), 0.01) << kept << " is not the drawing: run scripts/render-icons";
    }
  }
  // Without the count, a directory with no drawings would pass unchecked. Adding or removing a
  // drawing means changing this number.
  EXPECT_EQ(drawings, 6);
}
