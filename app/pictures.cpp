#include "app/pictures.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>

namespace kt9 {

namespace {

const QColor kBodyLight(0x4a, 0x50, 0x58);
const QColor kBodyDark(0x1e, 0x21, 0x26);
const QColor kAccent(0xe0, 0x6c, 0x1a);
const QColor kLedRed(0xff, 0x3b, 0x30);
const QColor kLedGreen(0x4c, 0xd9, 0x64);

void DrawBody(QPainter& painter, const QRectF& body, qreal radius) {
  QLinearGradient metal(body.topLeft(), body.bottomRight());
  metal.setColorAt(0, kBodyLight);
  metal.setColorAt(1, kBodyDark);
  painter.setPen(QPen(QColor(0x10, 0x10, 0x12), std::max<qreal>(1.0, body.width() / 90)));
  painter.setBrush(metal);
  painter.drawRoundedRect(body, radius, radius);
}

void DrawFootswitch(QPainter& painter, const QPointF& centre, qreal radius) {
  QRadialGradient chrome(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
  chrome.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
  chrome.setColorAt(0.6, QColor(0x9a, 0xa0, 0xa8));
  chrome.setColorAt(1, QColor(0x50, 0x55, 0x5c));
  painter.setPen(QPen(QColor(0x20, 0x22, 0x26), radius / 6));
  painter.setBrush(chrome);
  painter.drawEllipse(centre, radius, radius);
}

void DrawLed(QPainter& painter, const QPointF& centre, qreal radius, const QColor& colour) {
  QRadialGradient glow(centre, radius * 2.2);
  glow.setColorAt(0, colour.lighter(150));
  glow.setColorAt(0.45, colour);
  glow.setColorAt(1, Qt::transparent);
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(centre, radius * 2.2, radius * 2.2);
}

// The lettering is drawn as an outline scaled into its box: whatever face the
// system gives for the font asked for (Wine, for one, has none of the usual
// ones), the text fills its box and is never clipped.
void DrawFittedText(QPainter& painter, const QRectF& box, const QString& text, QFont font, const QColor& colour) {
  font.setPixelSize(100);
  QPainterPath outline;
  outline.addText(0, 0, font, text);
  const QRectF ink = outline.boundingRect();
  if (ink.isEmpty()) return;
  const qreal scale = std::min(box.width() / ink.width(), box.height() / ink.height());
  QTransform place;
  place.translate(box.center().x(), box.center().y());
  place.scale(scale, scale);
  place.translate(-ink.center().x(), -ink.center().y());
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(place.map(outline));
  painter.restore();
}

// A foot switch's letter, its left edge at `left` and centred on its line,
// drawn from its outline as well: Wine's glyph images lose the left stem of
// B, E and F.
void DrawLetter(QPainter& painter, QPointF left, const QString& text, const QFont& font, const QColor& colour) {
  QPainterPath outline;
  outline.addText(0, 0, font, text);
  const QFontMetricsF metrics(font);
  const qreal baseline = left.y() + (metrics.ascent() - metrics.descent()) / 2;
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(outline.translated(left.x(), baseline));
  painter.restore();
}

// The program's icon, drawn as data/kt9-assistant.svg draws it (on a grid of
// 64 units), so the window shows the picture of the menu entry, the .exe and
// the installer: the Windows build has no SVG reader to load that file.
QPixmap DrawIcon(int side) {
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(side / 64.0, side / 64.0);
  const QColor outline(0x11, 0x15, 0x1a);
  const QColor grey(0x8a, 0x91, 0x9c);
  painter.setPen(QPen(outline, 2));
  painter.setBrush(QColor(0x2b, 0x2f, 0x36));
  painter.drawRoundedRect(QRectF(6, 8, 52, 48), 6, 6);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x6f, 0xd3, 0xff));
  painter.drawRoundedRect(QRectF(14, 14, 36, 13), 2, 2);
  QFont display = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  display.setBold(true);
  DrawFittedText(painter, QRectF(17, 17, 30, 7), QStringLiteral("KT-9"), display, QColor(0x0c, 0x2a, 0x3a));
  for (const qreal x : {20.0, 44.0}) {
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(QColor(0xc9, 0xce, 0xd6));
    painter.drawEllipse(QPointF(x, 42), 7, 7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey);
    painter.drawEllipse(QPointF(x, 42), 3, 3);
  }
  painter.drawRoundedRect(QRectF(28, 3, 8, 7), 1.5, 1.5);  // the cable socket
  return pixmap;
}

}  // namespace

QRectF NameBox(QSize size) {
  // Between the top of the body and the display, a little over half as wide
  // as the body.
  const qreal w = size.width(), h = size.height();
  return {w * 0.26, h * 0.075, w * 0.48, h * 0.085};
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(DrawIcon(side));
  return icon;
}

QPixmap PedalPicture(QSize size, qreal devicePixelRatio) {
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  const qreal w = size.width(), h = size.height();

  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient backdrop(0, 0, 0, h);
  backdrop.setColorAt(0, QColor(0x2b, 0x34, 0x40));
  backdrop.setColorAt(1, QColor(0x0d, 0x10, 0x14));
  painter.fillRect(QRectF(0, 0, w, h), backdrop);

  // The pedal stands upright, its foot switches in two columns of four.
  const QRectF body(w * 0.1, h * 0.05, w * 0.8, h * 0.9);
  DrawBody(painter, body, w * 0.08);

  QFont nameFont;  // the desktop's own face, in bold
  nameFont.setBold(true);
  DrawFittedText(painter, NameBox(size), QStringLiteral("KT-9"), nameFont, kAccent);

  // The display.
  const QRectF display(body.left() + body.width() * 0.2, body.top() + h * 0.13, body.width() * 0.6, h * 0.08);
  painter.setPen(QPen(QColor(0x08, 0x08, 0x08), 2));
  painter.setBrush(QColor(0x12, 0x3a, 0x2a));
  painter.drawRoundedRect(display, 4, 4);
  QFont displayFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  displayFont.setPixelSize(std::max(6, static_cast<int>(display.height() * 0.6)));
  painter.setFont(displayFont);
  painter.setPen(kLedGreen);
  painter.drawText(display, Qt::AlignCenter, QStringLiteral("P01"));

  static constexpr std::array<const char*, 8> kSwitchNames{"A", "B", "C", "D", "E", "F", "G", "H"};
  QFont labelFont;
  labelFont.setPixelSize(std::max(6, static_cast<int>(w * 0.06)));
  const qreal radius = w * 0.085;
  for (int i = 0; i < 8; ++i) {
    const int row = i / 2, column = i % 2;
    const QPointF centre(body.left() + body.width() * (column == 0 ? 0.3 : 0.7), body.top() + h * (0.33 + row * 0.15));
    DrawLed(painter, centre + QPointF(-radius * 1.55, -radius * 0.75), w * 0.014,
            row == 0 && column == 0 ? kLedRed : kLedGreen);
    DrawFootswitch(painter, centre, radius);
    DrawLetter(painter, QPointF(centre.x() + radius * 1.2, centre.y()), QString::fromLatin1(kSwitchNames[i]),
               labelFont, QColor(0xd8, 0xdc, 0xe0));
  }
  return pixmap;
}

}  // namespace kt9
