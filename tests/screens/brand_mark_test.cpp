/*
 * Checks BrandMarkPainter and the BrandMark widget. It covers the sheet outline and the arc
 * geometry in the 1024-unit design space, and the colours painted at sample points at two sizes.
 * It also checks that rotation turns only the arcs and that a repaint happens only when the
 * rotation changes.
 */
#include "app/screens/brand_mark.h"

#include "tests/support/test_support.h"
#include "platform/clock.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace quaylet;

namespace {

// The image starts transparent, so any point left unpainted has alpha 0.
QImage render(int side, double rotation) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BrandMarkPainter(rotation).paint(painter, QSizeF(side, side));
    painter.end();
    return image;
}

// The colour at a point given in design units, for a mark of `side` pixels.
QRgb at(const QImage &image, double x, double y) {
    // Design units run from 0 to 1024 across the image. At side 100 the scale is about 0.0977, so
    // (512, 697.2) samples pixel (50, 68).
    const double scale = image.width() / 1024.0;
    return image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

bool near(QRgb a, QRgb b) {
    // Each channel may differ by up to 39 to allow for anti-aliasing, but the pixel must be nearly
    // opaque, with alpha above 200.
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40 && qAlpha(a) > 200;
}

constexpr QRgb blue = BrandMarkPainter::brandBlue;
constexpr QRgb green = BrandMarkPainter::mintGreen;

// A point of the arc circle at `radians` from the positive x axis, towards +y.
std::pair<double, double> onCircle(double radians) {
    // The circle is centred at (512, 512) with radius 361, so its diameter is 722, the bound the
    // arc is checked against.
    return {512 + 361 * std::cos(radians), 512 + 361 * std::sin(radians)};
}

TEST(BrandMark, SheetGeometryIsTheSixPointOutlineAndTwoFolds) {
    const QPolygonF outline = BrandMarkPainter::sheetOutline().toFillPolygon();
    const QPointF expected[] = {{286.16, 480.3824},  {439.7312, 326.8112}, {707.12576, 326.8112},
                                {737.84, 434.31104}, {737.84, 697.1888},   {286.16, 697.1888}};
    // The polygon may have more points than six, but its first six must match the outline to
    // within 1e-6.
    ASSERT_GE(outline.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(outline[i].x(), expected[i].x(), 1e-6) << i;
        EXPECT_NEAR(outline[i].y(), expected[i].y(), 1e-6) << i;
    }
    const QRectF arc = BrandMarkPainter::arc(BrandMarkPainter::blueStart).boundingRect();
    EXPECT_LE(arc.width(), 722.0 + 1e-6);
    // The arc's start and end points must lie on the circle within half a design unit of the given
    // angles.
    EXPECT_NEAR(BrandMarkPainter::arc(BrandMarkPainter::blueStart).pointAtPercent(0).x(), onCircle(2.670353755551324).first, 0.5);
    EXPECT_NEAR(BrandMarkPainter::arc(BrandMarkPainter::blueStart).pointAtPercent(0).y(), onCircle(2.670353755551324).second, 0.5);
    const auto end = onCircle(2.670353755551324 + 3.9269908169872414);
    EXPECT_NEAR(BrandMarkPainter::arc(BrandMarkPainter::blueStart).pointAtPercent(1).x(), end.first, 0.5);
    EXPECT_NEAR(BrandMarkPainter::arc(BrandMarkPainter::blueStart).pointAtPercent(1).y(), end.second, 0.5);
}

TEST(BrandMark, PaintsTheSameMarkAtTwoSizes) {
    // Side 100 and side 1024 map the same design points to different pixels, so the colour checks
    // test the scaling.
    for (int side : {100, 1024}) {
        const QImage image = render(side, 0);
        SCOPED_TRACE(side);
        // Sheet: its bottom edge and the right edge are blue, the folds green.
        EXPECT_TRUE(near(at(image, 512, 697.2), blue));
        EXPECT_TRUE(near(at(image, 737.8, 560), blue));
        EXPECT_TRUE(near(at(image, 286.16 + 76.8, 480.38), green));
        EXPECT_TRUE(near(at(image, 439.73, 400), green));
        // Inside the sheet nothing is drawn; outside the circle neither.
        EXPECT_EQ(qAlpha(at(image, 560, 560)), 0);
        EXPECT_EQ(qAlpha(at(image, 20, 20)), 0);
        // Arcs: the blue one alone at 265 degrees, the green one alone at 90,
        // and green on top where both overlap (153 to 198 degrees, where the
        // green arc's last 45 degrees lie).
        const auto blueOnly = onCircle(265 * std::numbers::pi / 180);
        const auto greenOnly = onCircle(90 * std::numbers::pi / 180);
        const auto overlap = onCircle(175 * std::numbers::pi / 180);
        EXPECT_TRUE(near(at(image, blueOnly.first, blueOnly.second), blue));
        EXPECT_TRUE(near(at(image, greenOnly.first, greenOnly.second), green));
        EXPECT_TRUE(near(at(image, overlap.first, overlap.second), green));
    }
}

TEST(BrandMark, OnlyTheArcsTurnAndAFullTurnDrawsTheStillMark) {
    const QImage still = render(256, 0);
    const QImage fullTurn = render(256, 2 * std::numbers::pi);
    const QImage quarter = render(256, std::numbers::pi / 2);
    // Counts the pixels whose alpha or green differ by more than 8 between no rotation and a full
    // turn.
    int differing = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb a = still.pixel(x, y), b = fullTurn.pixel(x, y);
            if (std::abs(qAlpha(a) - qAlpha(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8) ++differing;
        }
    }
    EXPECT_LT(differing, 20); // anti-aliasing noise only
    // The sheet stays put while the arcs turn by a quarter.
    EXPECT_TRUE(near(at(quarter, 512, 697.2), blue));
    EXPECT_TRUE(near(at(quarter, 439.73, 400), green));
    // After a quarter turn the blue-only point moves from 265 to 355 degrees, and blue no longer
    // shows at the old spot.
    const auto blueOnlyTurned = onCircle((265 + 90) * std::numbers::pi / 180);
    EXPECT_TRUE(near(at(quarter, blueOnlyTurned.first, blueOnlyTurned.second), blue));
    const auto blueOnly = onCircle(265 * std::numbers::pi / 180);
    EXPECT_FALSE(near(at(quarter, blueOnly.first, blueOnly.second), blue));
}

TEST(BrandMark, RepaintsOnlyWhenTheRotationChanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN equals nothing, itself included, so every case with a NaN repaints. Equal rotations
    // never repaint, while any difference does, even 0.001 or a change of sign.
    const std::tuple<double, double, bool> cases[] = {
        {0, 0, false}, {1.5, 1.5, false}, {0, 0.001, true}, {1, -1, true}, {nan, nan, true}, {0, nan, true},
    };
    for (const auto &[oldRotation, newRotation, repaint] : cases) {
        EXPECT_EQ(BrandMarkPainter(newRotation).shouldRepaint(BrandMarkPainter(oldRotation)), repaint)
            << oldRotation << " -> " << newRotation;
    }
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the paint event go on to the widget, so counting it changes
        // nothing.
        return false;
    }
};

TEST(BrandMark, WidgetSchedulesAPaintOnlyForANewRotation) {
    BrandMark mark(120, 0.5);
    PaintCounter counter;
    mark.installEventFilter(&counter);
    mark.show();
    platform::drainEvents();
    // The count after the first show is the baseline. The same rotation must add no paint, and a
    // new rotation exactly one.
    const int initial = counter.paints;
    mark.setRotation(0.5);
    platform::drainEvents();
    EXPECT_EQ(counter.paints, initial);
    mark.setRotation(0.75);
    platform::drainEvents();
    EXPECT_EQ(counter.paints, initial + 1);
    EXPECT_EQ(mark.size(), QSize(120, 120));
}

} // namespace
