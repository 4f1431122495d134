/*
 * Draws the logo as vector paths in a 1024-unit design box and paints them into a widget or an
 * image. The static path builders give the geometry in design units. paint scales the painter by
 * width / 1024, strokes the sheet, then turns only the arcs and their arrow heads about the
 * centre. BrandMark holds a BrandMarkPainter by value, swaps it on each rotation change and lets
 * shouldRepaint decide whether to schedule a repaint; renderBrandMarkImage paints the unrotated
 * mark once into a transparent square.
 */
#include "app/screens/brand_mark.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <numbers>

namespace quaylet {

namespace {

// The middle of the 1024-unit design box: the sheet is centred on it and the arcs turn about it.
constexpr double kCentre = 512;
// 200 x 164 scaled by sheetScale: 451.68 wide and 370.3776 tall, so kLeft = 512 - 225.84 = 286.16.
constexpr double kSheetWidth = 200 * BrandMarkPainter::sheetScale;
constexpr double kSheetHeight = 164 * BrandMarkPainter::sheetScale;
constexpr double kLeft = kCentre - kSheetWidth / 2;
constexpr double kTop = kCentre - kSheetHeight / 2;
constexpr double kRight = kCentre + kSheetWidth / 2;
constexpr double kBottom = kCentre + kSheetHeight / 2;
// The size of the cut top-left corner: 0.34 * 451.68 = 153.5712 design units.
constexpr double kCut = 0.34 * kSheetWidth;

// The constants are in radians, but QPainterPath::arcTo and QPainter::rotate take degrees.
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Round caps and joins give the strokes rounded ends and corners.
QPen roundPen(QRgb colour, double width) {
    QPen pen(QColor::fromRgba(colour), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

// Starts on the left edge below the cut, runs diagonally up to the top edge, stops 0.2 * kCut
// short of the right side, bevels down by 0.7 * kCut, then runs down the right, along the bottom
// and closes back up the left.
QPainterPath BrandMarkPainter::sheetOutline() {
    QPainterPath path;
    path.moveTo(kLeft, kTop + kCut);
    path.lineTo(kLeft + kCut, kTop);
    path.lineTo(kRight - 0.2 * kCut, kTop);
    path.lineTo(kRight, kTop + 0.7 * kCut);
    path.lineTo(kRight, kBottom);
    path.lineTo(kLeft, kBottom);
    path.closeSubpath();
    return path;
}

// Two separate strokes that meet at (kLeft + kCut, kTop + kCut) and draw the fold under the cut
// corner; the second moveTo keeps their free ends unjoined.
QPainterPath BrandMarkPainter::sheetFolds() {
    QPainterPath path;
    path.moveTo(kLeft, kTop + kCut);
    path.lineTo(kLeft + kCut, kTop + kCut);
    path.moveTo(kLeft + kCut, kTop);
    path.lineTo(kLeft + kCut, kTop + kCut);
    return path;
}

QPainterPath BrandMarkPainter::arc(double start) {
    // The square bounding the circle of arcRadius around the centre, as arcMoveTo and arcTo
    // expect.
    const QRectF box(kCentre - arcRadius, kCentre - arcRadius, 2 * arcRadius, 2 * arcRadius);
    QPainterPath path;
    // Qt measures arc angles counter-clockwise with y up; the design's angles
    // run towards positive y (clockwise on screen), hence the signs.
    path.arcMoveTo(box, -degrees(start));
    // Without the arcMoveTo above, arcTo would first draw a straight line from the path's start at
    // the origin to the arc.
    path.arcTo(box, -degrees(start), -degrees(arcSweep));
    return path;
}

// A filled triangle at the arc's end angle: its point lies half an arrowLength ahead of the end
// along the direction of travel, and its base lies half a length behind, arrowHalfWidth to each
// side along the radius (162.4 long, 100.688 half-wide).
QPainterPath BrandMarkPainter::arrowHead(double start) {
    const double end = start + arcSweep;
    const QPointF tip(kCentre + arcRadius * std::cos(end), kCentre + arcRadius * std::sin(end));
    // Along the arc's direction of travel at its end, and across the radius.
    const QPointF forward(-std::sin(end), std::cos(end));
    const QPointF outward(std::cos(end), std::sin(end));
    QPainterPath path;
    path.moveTo(tip + forward * (arrowLength * 0.5));
    path.lineTo(tip - forward * (arrowLength * 0.5) + outward * arrowHalfWidth);
    path.lineTo(tip - forward * (arrowLength * 0.5) - outward * arrowHalfWidth);
    path.closeSubpath();
    return path;
}

void BrandMarkPainter::paint(QPainter &painter, const QSizeF &size) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Only the width sets the scale, so a size taller than it is wide leaves empty room below the
    // mark.
    const double scale = size.width() / 1024.0;
    painter.scale(scale, scale);

    // The sheet is outlined, not filled.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(brandBlue, sheetStrokeWidth));
    painter.drawPath(sheetOutline());
    painter.setPen(roundPen(mintGreen, sheetStrokeWidth));
    painter.drawPath(sheetFolds());

    // The inner save confines the rotation to the arcs; its restore returns to the merely scaled
    // painter.
    painter.save();
    // Translating to the centre, rotating and translating back turns the arcs about the design
    // centre instead of the origin.
    if (rotation_ != 0) {
        painter.translate(kCentre, kCentre);
        painter.rotate(degrees(rotation_));
        painter.translate(-kCentre, -kCentre);
    }
    // Each arc is stroked in its colour, then its arrow head is filled in that colour with no pen,
    // so the head has no outline.
    for (const auto &[start, colour] : {std::pair{blueStart, brandBlue}, std::pair{greenStart, mintGreen}}) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(roundPen(colour, arcStrokeWidth));
        painter.drawPath(arc(start));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(colour));
        painter.drawPath(arrowHead(start));
    }
    painter.restore();
    // Undoes the antialiasing hint and the scale, handing the painter back as it came.
    painter.restore();
}

bool BrandMarkPainter::shouldRepaint(const BrandMarkPainter &old) const {
    // NaN never equals anything, itself included, so it always repaints.
    return !(rotation_ == old.rotation_);
}

// Premultiplied ARGB filled with transparency, so only the strokes cover the square; the painter
// has the default rotation of 0.
QImage renderBrandMarkImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BrandMarkPainter().paint(painter, QSizeF(side, side));
    return image;
}

// A fixed square of `size` with a translucent background, so only the mark is drawn.
BrandMark::BrandMark(int size, double rotation, QWidget *parent)
    : QWidget(parent), size_(size), painter_(rotation) {
    setFixedSize(size_, size_);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

// The new painter is built first so it can be compared with the old one before it replaces it.
void BrandMark::setRotation(double rotation) {
    BrandMarkPainter next(rotation);
    const bool repaint = next.shouldRepaint(painter_);
    painter_ = next;
    if (repaint) update();
}

// An unchanged size returns early without resizing or repainting.
void BrandMark::setMarkSize(int size) {
    if (size == size_) return;
    size_ = size;
    setFixedSize(size_, size_);
    update();
}

void BrandMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The width serves for both sides because the widget is fixed square.
    painter_.paint(painter, QSizeF(width(), width()));
}

} // namespace quaylet
