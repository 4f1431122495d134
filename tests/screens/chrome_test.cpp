/*
 * Tests for the small chrome widgets of the screens: the receiving pill, pane tab bar, banner
 * menu, filter chip row, eliding combo box, compact action button and the app mark. Most tests
 * build the widget inside a Scoped host, show it, then drive it with QTest clicks and keys or with
 * the host's advance() clock, and check what it draws or reports. The helpers at the top let
 * text-fitting rules be checked in whole characters instead of font pixels. The filter chip tests
 * run each case in both layout directions, because the row scrolls from its start edge.
 */
#include "app/screens/app_banner_menu.h"
#include "app/screens/app_mark.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/blinking.h"
#include "app/screens/brand_mark.h"
#include "app/screens/compact_action_button.h"
#include "app/screens/elided_label.h"
#include "app/screens/eliding_combo_box.h"
#include "app/screens/filter_chip_row.h"
#include "app/screens/pane_tab_bar.h"
#include "app/screens/receiving_pill.h"
#include "app/screens/tab_button.h"
#include "app/screens/theme.h"
#include "scoped_widget.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace quaylet;
using screentest::Scoped;

namespace {

// One character, one pixel: texts fit by their length.
// Isolate marks have no width.
double byLength(const QString &text) { return withoutIsolates(text).size(); }

// Strips the isolate marks from a fitted text so the expected values can be written plainly; no
// text stays no text.
std::optional<QString> read(const std::optional<QString> &shown) {
    return shown ? std::optional(withoutIsolates(*shown)) : std::nullopt;
}

// The chrome is 48 units wide and byLength counts one unit per character. At 48 + 26 the whole
// 26-character text fits. One unit less falls back to the 12-character "receiving on". At 48 + 11
// even that is too long, so nothing is shown. Infinite and NaN widths also show nothing.
TEST(ReceivingPill, ShowsTheLongestTextThatFitsItsRoomLessTheChrome) {
    const QString name = QStringLiteral("Kitchen Mac");
    const QString longOn = QStringLiteral("Kitchen Mac \u00b7 receiving on"); // 26 characters
    struct Case {
        bool receiving;
        std::optional<QString> name;
        double width;
        std::optional<QString> shown;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The last case has no device name, so the long form names the device as "This device".
    const Case cases[] = {
        {true, name, 48 + 26, longOn},
        {true, name, 48 + 25, QStringLiteral("receiving on")},
        {false, name, 48 + 13, QStringLiteral("receiving off")},
        {true, name, 48 + 11, std::nullopt},
        {true, name, 48, std::nullopt},
        {true, name, inf, std::nullopt},
        {true, name, std::nan(""), std::nullopt},
        {true, std::nullopt, 200, QStringLiteral("This device \u00b7 receiving on")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(read(ReceivingPill::fittingText(c.receiving, c.name, c.width, byLength)), c.shown);
    }
}

// Checks the same rule against real font widths, taking the pill's own width after layout. The
// expected widths round up so that each text just fits.
TEST(ReceivingPill, ChoosesItsTextByItsOwnWidth) {
    Scoped s;
    auto *pill = s.add(new ReceivingPill);
    pill->setState(true, QStringLiteral("Kitchen Mac"));
    s.show();
    const QFontMetricsF metrics(ReceivingPill::textFont(pill->font()));
    const double longWidth = metrics.horizontalAdvance(QStringLiteral("Kitchen Mac \u00b7 receiving on"));
    const double shortWidth = metrics.horizontalAdvance(QStringLiteral("receiving on"));
    // Each width is the text's advance plus the 48 of chrome, rounded up. At 40 the chrome alone
    // does not fit, so the pill shows an empty text.
    const std::pair<int, QString> widths[] = {
        {int(std::ceil(longWidth + 48)), QStringLiteral("Kitchen Mac \u00b7 receiving on")},
        {int(std::ceil(shortWidth + 48)), QStringLiteral("receiving on")},
        {40, QString()},
    };
    for (const auto &[width, text] : widths) {
        pill->setFixedWidth(width);
        platform::drainEvents();
        // drainEvents lets the resize reach the pill before its shown text is read.
        EXPECT_EQ(withoutIsolates(pill->shownText()), text) << width;
    }
    // The accessible name is the full text whatever the width, so a screen reader is not given the
    // cut form.
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("Kitchen Mac \u00b7 receiving on"));
}

// The first tab never blinks. Only the second tab's blink state varies, so tests can switch it
// while the tab list stays the same.
QList<PaneTab> twoTabs(std::optional<TransferBlink> secondBlink) {
    return {{icons::Icon::devices, QStringLiteral("Devices"), std::nullopt},
            {icons::Icon::swapVert, QStringLiteral("Transfers"), secondBlink}};
}

// Tab 0 has no blink state, so its glyph stays inactive in brand blue. Tab 1 gets inFlight, which
// makes its glyph active and glowing.
TEST(PaneTabBar, BlinksOnlyWhereItsTabGivesAStateAndReportsEveryTap) {
    Scoped s;
    auto *bar = s.add(new PaneTabBar);
    bar->setTabs(twoTabs(TransferBlink::inFlight), 1);
    s.show();
    EXPECT_FALSE(bar->glyph(0)->look().active);
    EXPECT_EQ(bar->glyph(0)->drawnColor(), QColor::fromRgba(theme::brandBlue)) << "a plain tab: the icon in brand blue";
    EXPECT_TRUE(bar->glyph(1)->look().active);
    EXPECT_TRUE(bar->glyph(1)->look().glow);
    EXPECT_EQ(bar->label(1)->text(), QStringLiteral("Transfers"));
    EXPECT_TRUE(bar->tab(1)->isChecked()) << "read out as the selected button";
    EXPECT_FALSE(bar->tab(0)->isChecked());

    // Clicks only emit tabSelected. The checked tab changes only when setTabs is called again with
    // a new index.
    QSignalSpy selected(bar, &PaneTabBar::tabSelected);
    QTest::mouseClick(bar->tab(1), Qt::LeftButton);
    QTest::mouseClick(bar->tab(0), Qt::LeftButton);
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0][0].toInt(), 1) << "the tab already selected reports again";
    EXPECT_EQ(selected[1][0].toInt(), 0);
    EXPECT_TRUE(bar->tab(1)->isChecked()) << "the bar waits for its owner to change the selection";

    // In place: the blinking glyph is the same widget, still pulsing.
    Blinking *glyph = bar->glyph(1);
    // At 550 ms the glyph is about halfway through its pulse. The same widget at about 0.5 after
    // setTabs shows the glyph was updated, not rebuilt.
    s.advance(std::chrono::milliseconds(550));
    bar->setTabs(twoTabs(TransferBlink::finished), 0);
    EXPECT_EQ(bar->glyph(1), glyph);
    EXPECT_NEAR(glyph->pulse(), 0.5, 0.02);
    bar->setTabs(twoTabs(std::nullopt), 0);
    EXPECT_FALSE(glyph->isPulsing());
}

// The sequence is Right (to tab 1), Right on the last tab (nothing), Return on 1, Left (to tab 0)
// and Space on 0. The expected {1, 1, 0, 0} shows that an arrow move reports the tab it lands on,
// Return and Space report the focused tab, and a move past the end reports nothing.
TEST(PaneTabBar, IsOperableByKeyboard) {
    Scoped s;
    auto *bar = s.add(new PaneTabBar);
    bar->setTabs(twoTabs(std::nullopt), 0);
    s.show();
    QSignalSpy selected(bar, &PaneTabBar::tabSelected);
    bar->tab(0)->setFocus();
    QTest::keyClick(bar->tab(0), Qt::Key_Right);
    EXPECT_TRUE(bar->tab(1)->hasFocus());
    QTest::keyClick(bar->tab(1), Qt::Key_Right); // no tab after the last
    QTest::keyClick(bar->tab(1), Qt::Key_Return);
    QTest::keyClick(bar->tab(1), Qt::Key_Left);
    QTest::keyClick(bar->tab(0), Qt::Key_Space);
    QList<int> indices;
    for (const auto &args : selected) indices << args[0].toInt();
    EXPECT_EQ(indices, (QList<int>{1, 1, 0, 0}));
}

// With firstEnabled false the first action has an empty function, which the menu shows as a
// disabled entry. The lambdas capture ran by reference and append to it when run.
QList<AppMenuAction> actions(QStringList &ran, bool firstEnabled) {
    return {{icons::Icon::devices, QStringLiteral("Send to a device"),
             firstEnabled ? std::function<void()>([&ran] { ran << QStringLiteral("send"); }) : std::function<void()>()},
            {icons::Icon::language, QStringLiteral("R&D.example"), [&ran] { ran << QStringLiteral("site"); }}};
}

// A refresh while the popup is open must update the same QAction objects, so the open popup stays
// valid and shows the new enabled state.
TEST(AppBannerMenu, ListsItsActionsInOrderAndRunsTheOneChosen) {
    Scoped s;
    auto *menu = s.add(new AppBannerMenu);
    QStringList ran;
    menu->setActions(actions(ran, false));
    s.show();
    // 34 by 40 is the same footprint the compact action button test checks.
    EXPECT_EQ(menu->size(), QSize(34, 40));
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Show menu"));
    const QList<QAction *> entries = menu->entries()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Send to a device"));
    EXPECT_FALSE(entries[0]->isEnabled()) << "an operation not available yet shows disabled";
    // The menu doubles the ampersand so Qt does not treat it as a mnemonic marker.
    EXPECT_EQ(entries[1]->text(), QStringLiteral("R&&D.example")) << "an ampersand shows as typed";
    EXPECT_EQ(menu->entries()->actionGeometry(entries[0]).height(), 48);

    // The click must return with the popup still open. If it ran its own event loop, the test
    // would block here.
    QTest::mouseClick(menu, Qt::LeftButton); // pops up, without a loop of its own
    ASSERT_TRUE(menu->entries()->isVisible());
    menu->setActions(actions(ran, true)); // a refresh with the menu open
    EXPECT_TRUE(menu->entries()->isVisible());
    EXPECT_EQ(menu->entries()->actions(), entries) << "updated in place";
    EXPECT_TRUE(entries[0]->isEnabled());
    entries[0]->trigger();
    entries[1]->trigger();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("send"), QStringLiteral("site")}));

    // Blinking makes the glyph active with no colour of its own, so it takes the surrounding ink.
    menu->setBlinking(true);
    EXPECT_TRUE(menu->glyph()->look().active);
    EXPECT_FALSE(menu->glyph()->look().color.has_value()) << "the menu glyph fades, in the ink around it";
}

// The options are rebuilt with a new photo count to test an update in place. Each chip's callback
// only counts its taps.
TEST(FilterChipRow, ShowsCountsWithTheLabelAsTooltipAndReportsEveryTap) {
    Scoped s;
    auto *row = s.add(new FilterChipRow);
    int allTaps = 0;
    int photoTaps = 0;
    const auto options = [&](qint64 photos) {
        return QList<FilterChipOption>{
            {icons::Icon::apps, QStringLiteral("All"), 1234, true, [&allTaps] { ++allTaps; }},
            {icons::Icon::photo, QStringLiteral("Photos"), photos, false, [&photoTaps] { ++photoTaps; }}};
    };
    row->setOptions(options(1000));
    s.show();
    ASSERT_EQ(row->count(), 2);
    // 1234 is shortened to "1.23K", while 1000 is shown whole. After the update, 1001 is shown as
    // "1.00K".
    EXPECT_EQ(row->chip(0)->text(), QStringLiteral("1.23K"));
    EXPECT_EQ(row->chip(1)->text(), QStringLiteral("1000"));
    EXPECT_EQ(row->chip(1)->toolTip(), QStringLiteral("Photos"));
    EXPECT_TRUE(row->chip(0)->isChecked());
    QTest::mouseClick(row->chip(0), Qt::LeftButton);
    EXPECT_EQ(allTaps, 1) << "the selected chip reports too";
    EXPECT_TRUE(row->chip(0)->isChecked()) << "and stays selected: the row never changes it";

    // Focus is set before the update. The chip must be the same widget afterwards, or the focus
    // would be lost.
    QAbstractButton *photos = row->chip(1);
    photos->setFocus();
    row->setOptions(options(1001));
    EXPECT_EQ(row->chip(1), photos);
    EXPECT_TRUE(photos->hasFocus()) << "an update keeps the focus";
    EXPECT_EQ(photos->text(), QStringLiteral("1.00K"));
    // Return and Space each run the chip's callback once, giving two taps.
    QTest::keyClick(photos, Qt::Key_Return);
    QTest::keyClick(photos, Qt::Key_Space);
    EXPECT_EQ(photoTaps, 2);
}

// Five chips of wide counts, as thousands of received files give.
QList<FilterChipOption> wideCounts() {
    // Each chip has an empty callback; these tests only look at layout.
    QList<FilterChipOption> options;
    for (const qint64 count : {5860, 2400, 1300, 1100, 1050}) {
        options.append({icons::Icon::apps, QStringLiteral("Files"), count, false, {}});
    }
    return options;
}

// Where a chip lies in its row's view: inside, or past an edge with that
// edge's arrow showing over it.
::testing::AssertionResult seenOrBehindAnArrow(FilterChipRow *row, int index) {
    // Chip rectangles are mapped into the viewport's coordinates, where the visible range is 0 to
    // width - 1. QRect::right() is the last pixel, hence the strict less-than.
    QWidget *view = row->viewport();
    const QRect box(row->chip(index)->mapTo(view, QPoint(0, 0)), row->chip(index)->size());
    const bool left = row->scrollArrow(FilterChipRow::Side::left)->isVisible();
    const bool right = row->scrollArrow(FilterChipRow::Side::right)->isVisible();
    // A chip that runs past an edge passes only while that edge's arrow is showing.
    if ((box.left() >= 0 || left) && (box.right() < view->width() || right)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "chip " << index << " cut at " << box.left() << ".." << box.right() << " of "
                                         << view->width() << " without an arrow";
}

// At 520 the chips fit at normal spacing. At 400 they fit only in the tighter layout. At 300 even
// that overflows, so the row scrolls.
TEST(FilterChipRow, FitsItsRoomTighterWhenShortAndScrollsWithArrowsOnlyWhereChipsHide) {
    struct Case {
        int width;
        bool tight;
        bool scrolls;
    };
    const Case cases[] = {{520, false, false}, {400, true, false}, {300, true, true}};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << (direction == Qt::RightToLeft ? " right to left" : ""));
            Scoped s;
            s.home->setLayoutDirection(direction);
            auto *row = s.add(new FilterChipRow);
            row->setOptions(wideCounts());
            row->setFixedWidth(c.width);
            // The window is made 40 pixels wider than the row so the fixed width, not the window,
            // limits the row.
            s.show({c.width + 40, 100});
            EXPECT_EQ(row->tight(), c.tight);
            // The start shows first; past the end is the arrow, if any.
            const bool endIsRight = direction == Qt::LeftToRight;
            EXPECT_EQ(row->scrollArrow(endIsRight ? FilterChipRow::Side::right : FilterChipRow::Side::left)->isVisible(),
                      c.scrolls);
            EXPECT_FALSE(row->scrollArrow(endIsRight ? FilterChipRow::Side::left : FilterChipRow::Side::right)->isVisible());
            for (int i = 0; i < row->count(); ++i) EXPECT_TRUE(seenOrBehindAnArrow(row, i));
        }
    }
}

// At 260 pixels the row must scroll. Moving focus with Tab has to scroll each focused chip fully
// clear of both arrows.
TEST(FilterChipRow, ANarrowRowBringsEveryChipIntoViewByTabAndByItsArrows) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        Scoped s;
        s.home->setLayoutDirection(direction);
        auto *row = s.add(new FilterChipRow);
        row->setOptions(wideCounts());
        row->setFixedWidth(260);
        s.show({300, 100});
        QWidget *view = row->viewport();
        // Chip and arrows are compared in the row's coordinates, because the arrows sit over the
        // viewport and are not inside it.
        const auto clearOfArrows = [&](int index) {
            const QRect box(row->chip(index)->mapTo(view, QPoint(0, 0)), row->chip(index)->size());
            const auto covered = [&](FilterChipRow::Side side) {
                QAbstractButton *arrow = row->scrollArrow(side);
                return arrow->isVisible() && QRect(arrow->mapTo(row, QPoint(0, 0)), arrow->size())
                                                 .intersects(QRect(row->chip(index)->mapTo(row, QPoint(0, 0)), box.size()));
            };
            return box.left() >= 0 && box.right() < view->width() && !covered(FilterChipRow::Side::left) &&
                   !covered(FilterChipRow::Side::right);
        };
        row->chip(0)->setFocus(Qt::TabFocusReason);
        for (int i = 1; i < row->count(); ++i) {
            // Tab is sent to whatever has focus, so a focus jump to a widget outside the row fails
            // the ASSERT at once.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), row->chip(i));
            EXPECT_TRUE(clearOfArrows(i)) << "chip " << i << " reached by Tab";
        }
        // The start-side arrow scrolls back. It is clicked until it hides, capped at 10 clicks so
        // a stuck arrow cannot loop for ever.
        const FilterChipRow::Side start = direction == Qt::LeftToRight ? FilterChipRow::Side::left : FilterChipRow::Side::right;
        QAbstractButton *back = row->scrollArrow(start);
        int clicks = 0;
        while (back->isVisible() && clicks < 10) {
            QTest::mouseClick(back, Qt::LeftButton);
            ++clicks;
        }
        EXPECT_LT(clicks, 10) << "the arrow brings the row back to its start";
        EXPECT_TRUE(clearOfArrows(0)) << "the first chip in view again";
        // Focus is still on the last chip that Tab reached, so the arrow clicks never took focus.
        EXPECT_EQ(QApplication::focusWidget(), row->chip(row->count() - 1)) << "an arrow takes no focus";
    }
}

// The name is wrapped in isolate marks. The shown text may add an ellipsis, but the stored entry
// keeps the whole name.
TEST(ElidingComboBox, CutsALongEntryAtItsEndToTheRoomItHasInEitherDirection) {
    const QString name = QStringLiteral("Studio laptop with a very long name that does not fit");
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        Scoped s;
        s.home->setLayoutDirection(direction);
        auto *box = s.add(new ElidingComboBox);
        box->setIconSize(QSize(22, 22));
        box->addItem(icons::toIcon(icons::Icon::computer, 22, Qt::blue), isolated(name));
        box->setFixedWidth(200);
        s.show();
        const QString shown = box->shownText();
        EXPECT_TRUE(withoutIsolates(shown).startsWith(QStringLiteral("Studio laptop"))) << "the start stays";
        EXPECT_TRUE(shown.contains(QStringLiteral("\u2026")));
        // The shown text must fit in the width left after the icon, in both layout directions.
        EXPECT_LT(box->fontMetrics().horizontalAdvance(shown), box->width() - box->iconSize().width());
        EXPECT_EQ(box->currentText(), isolated(name)) << "the entry keeps its whole text";
    }
}

// An empty action leaves the button disabled. setAction then gives it a callback and enables it.
TEST(CompactActionButton, IsThirtyFourByFortyAndDisabledWithoutAnAction) {
    int presses = 0;
    std::unique_ptr<CompactActionButton> button(
        compactActionButton(icons::Icon::deleteOutline, {}, QStringLiteral("Delete")));
    EXPECT_EQ(button->size(), QSize(34, 40));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Delete"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Delete"));
    button->setAction(icons::Icon::deleteOutline, [&presses] { ++presses; }, QStringLiteral("Delete"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(presses, 1);
}

// Returns the largest difference in any one RGBA channel over all pixels. The loops follow a's
// size, so b must be at least as large; the caller passes two square images of the same width.
int largestChannelDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// The compiled-in asset must match a fresh render of the brand mark at the same size, within 2 per
// channel to allow for rendering differences.
TEST(AppMark, TheCompiledInAssetIsAFreshRenderOfTheBrandMark) {
    const QImage asset = AppMark::image();
    ASSERT_FALSE(asset.isNull()) << AppMark::assetPath << " is not compiled in";
    ASSERT_EQ(asset.width(), asset.height());
    const QImage fresh = renderBrandMarkImage(asset.width());
    // The committed file is this program's output (tests/tools/render_mark); a
    // changed mark must be rendered again.
    EXPECT_LE(largestChannelDifference(asset.convertToFormat(QImage::Format_ARGB32), fresh.convertToFormat(QImage::Format_ARGB32)), 2);
    EXPECT_FALSE(AppMark::windowIcon().isNull());

    // The widget draws the mark scaled to 36 by 36. It is rendered into a transparent image so the
    // alpha of single pixels can be checked.
    AppMark mark(36);
    EXPECT_EQ(mark.size(), QSize(36, 36));
    QImage drawn(36, 36, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    mark.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    // Scaled into its square: the blue arc's top near the top edge, the corners clear.
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0);
    // (18, 5) lies near the top centre, on the arc, so it must be mostly opaque.
    EXPECT_GT(qAlpha(drawn.pixel(18, 5)), 100);
}

} // namespace
