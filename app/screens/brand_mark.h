#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRgb>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace quaylet {

// The product logo drawn in code, in a 1024 x 1024 design box: a document
// sheet with a folded corner, circled by a blue and a green arc. Only the arcs
// turn with `rotation` (radians).
class BrandMarkPainter {
public:
    static constexpr double arcRadius = 361;
    static constexpr double arcStrokeWidth = 58;
    static constexpr double sheetStrokeWidth = 36;
    static constexpr double sheetScale = 2.2584;
    static constexpr QRgb brandBlue = 0xFF326BFF;
    static constexpr QRgb mintGreen = 0xFF57E3B6;
    // Arcs: 225 degrees each, blue from 153 degrees, green half a turn later.
    static constexpr double arcSweep = 3.9269908169872414;
    static constexpr double blueStart = 2.670353755551324;
    static constexpr double greenStart = -0.47123889803846897;
    // Arrow heads at the arcs' ends.
    static constexpr double arrowLength = 2.8 * arcStrokeWidth;
    static constexpr double arrowHalfWidth = 0.62 * arrowLength;

    explicit BrandMarkPainter(double rotation = 0) : rotation_(rotation) {}

    double rotation() const { return rotation_; }

    // Paints the mark filling a square view of `size` (only its width scales).
    void paint(QPainter &painter, const QSizeF &size) const;

    // A new painter repaints only when its rotation differs; NaN always differs.
    bool shouldRepaint(const BrandMarkPainter &old) const;

    // The geometry, in design units, for painting and for tests.
    static QPainterPath sheetOutline();
    static QPainterPath sheetFolds();
    static QPainterPath arc(double start);
    static QPainterPath arrowHead(double start);

private:
    double rotation_;
};

// The still mark on a transparent square of `side` pixels: the raster form
// that the title bars and the window icon show (assets/brand/quaylet_mark.png
// is made with it by tests/tools/render_mark).
QImage renderBrandMarkImage(int side);

// The brand mark as a widget: a square of `size` whose arcs turn by `rotation`.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int size, double rotation = 0, QWidget *parent = nullptr);

    double rotation() const { return painter_.rotation(); }
    // Repaints only when the rotation changed (see BrandMarkPainter::shouldRepaint).
    void setRotation(double rotation);
    void setMarkSize(int size);
    int markSize() const { return size_; }

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int size_;
    BrandMarkPainter painter_;
};

} // namespace quaylet
