#include "app/pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>

namespace kt9 {
namespace {

// The lettering's orange, anti-aliased edges included; nothing else above the
// display comes near it.
bool IsLettering(QRgb pixel) {
  return qRed(pixel) > 150 && qGreen(pixel) > 70 && qGreen(pixel) < 140 && qBlue(pixel) < 70;
}

// Whatever face the desktop gives (a missing family, a huge or a tiny size),
// "KT-9" is drawn, fills its box across or down, and stays inside it.
TEST(PedalPicture, LetteringFitsItsBoxInAnyFont) {
  const QFont original = QApplication::font();
  const QSize size(300, 340);
  const QRect box = NameBox(size).toAlignedRect();
  for (const auto& [family, points] : {std::pair{"No Such Family", 9}, {"Monospace", 40}, {"Serif", 4}}) {
    SCOPED_TRACE(family);
    QApplication::setFont(QFont(QString::fromLatin1(family), points));
    const QImage picture = PedalPicture(size).toImage();
    int left = size.width(), right = -1, top = size.height(), bottom = -1;
    const int displayTop = size.height() * 18 / 100;
    for (int y = 0; y < displayTop; ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (!IsLettering(picture.pixel(x, y))) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0) << "no lettering";
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(QRect(QPoint(left, top), QPoint(right, bottom))))
        << left << "," << top << " - " << right << "," << bottom;
    EXPECT_TRUE(right - left + 1 >= box.width() - 2 || bottom - top + 1 >= box.height() - 2)
        << right - left + 1 << " x " << bottom - top + 1;
  }
  QApplication::setFont(original);
}

}  // namespace
}  // namespace kt9
