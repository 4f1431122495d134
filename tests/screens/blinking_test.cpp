/*
 * Checks that the Blinking glyph pulses on the Scoped test clock. In fade mode the opacity follows
 * the pulse, and in pulse mode the colour mixes towards red with a glow. Under reduced motion, or
 * while the glyph is inactive or hidden, no frame timer is pending. Also checks the looks that
 * transfersGlyph builds.
 */
#include "app/screens/blinking.h"
#include "app/screens/transfers_glyph.h"
#include "scoped_widget.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quaylet;
using namespace std::chrono_literals;
using screentest::Scoped;

namespace {

// red is the colour transfersGlyph gives a blinking glyph. ink is the colour a glyph is drawn in
// when its look sets none.
const QColor red = QColor::fromRgba(transfersBlinkRed);
const QColor ink = QColor::fromRgba(Blinking::defaultInk);

// The look sets no colour, so the glyph fades its opacity instead of shifting its colour.
BlinkingLook fade(bool active) { return {.active = active, .icon = icons::Icon::moreVert, .size = 24}; }

TEST(Blinking, FadesUpAndDownEveryPulseOnTheScopesClock) {
    Scoped s;
    auto *glyph = s.add(new Blinking(fade(true)));
    s.show();
    ASSERT_TRUE(glyph->isPulsing());
    EXPECT_DOUBLE_EQ(glyph->drawnOpacity(), 1.0);
    // t rises for 1.1 s and falls for 1.1 s; the opacity follows it eased, 1.0 down to 0.2.
    const std::pair<std::chrono::milliseconds, double> steps[] = {
        {544ms, 0.5}, {550ms, 1.0}, {550ms, 0.5}, {550ms, 0.0}, {1100ms, 1.0}};
    // The steps add up to 544, 1094, 1644, 2194 and 3294 ms. Against a 1100 ms rise and a 1100 ms
    // fall, t is near 0.5 going up, the top, 0.5 going down, rest, and the top again.
    for (const auto &[by, t] : steps) {
        s.advance(by);
        EXPECT_NEAR(glyph->pulse(), t, 0.02) << "after another " << by.count() << " ms";
    }
    // With t back at the top, the opacity sits at its floor of 0.2.
    EXPECT_NEAR(glyph->drawnOpacity(), 0.2, 0.001);
    EXPECT_EQ(glyph->drawnColor(), ink) << "fade mode keeps its colour";
    EXPECT_EQ(glyph->glowRadius(), 0);
}

TEST(Blinking, PulseModeMixesTowardsItsColourAndGlows) {
    Scoped s;
    auto *glyph = s.add(new Blinking(transfersGlyph(icons::Icon::swapVert, TransferBlink::inFlight, 24)));
    s.show();
    EXPECT_EQ(glyph->drawnColor(), ink) << "at rest: the surrounding ink, no glow";
    EXPECT_EQ(glyph->glowRadius(), 0);
    s.advance(544ms);
    // 550 ms is half of the 1.1 s rise, so t = 0.5. The glow is near 7 and each colour channel
    // lies halfway between ink and red, within 3.
    s.advance(6ms); // t = 0.5
    EXPECT_NEAR(glyph->glowRadius(), 7, 0.2);
    const QColor mid = glyph->drawnColor();
    EXPECT_NEAR(mid.red(), (ink.red() + red.red()) / 2, 3);
    EXPECT_NEAR(mid.blue(), (ink.blue() + red.blue()) / 2, 3);
    EXPECT_DOUBLE_EQ(glyph->drawnOpacity(), 1.0) << "a coloured glyph never fades";
}

TEST(Blinking, ReduceMotionHoldsTheGlyphStillAndFollowsChangesAtOnce) {
    // The scope starts with reduced motion on; setReduceMotion turns it off and on again later.
    Scoped s(true);
    auto *faded = s.add(new Blinking(fade(true)));
    auto *pulsed = s.add(new Blinking(transfersGlyph(icons::Icon::swapVert, TransferBlink::finished, 24)));
    s.show();
    s.advance(500ms);
    EXPECT_FALSE(faded->isPulsing());
    EXPECT_DOUBLE_EQ(faded->drawnOpacity(), 1.0);
    EXPECT_EQ(pulsed->drawnColor(), red) << "under reduced motion the colour shows, still";
    EXPECT_EQ(pulsed->glowRadius(), 0);
    // No pending timer means no frames are scheduled.
    EXPECT_EQ(s.clock.pendingTimers(), 0) << "no frames at all";

    s.scope.setReduceMotion(false);
    // Turning reduced motion off starts the pulse at once, and 550 ms later t is halfway up.
    EXPECT_TRUE(faded->isPulsing());
    s.advance(550ms);
    EXPECT_NEAR(faded->pulse(), 0.5, 0.02);
    s.scope.setReduceMotion(true);
    EXPECT_FALSE(faded->isPulsing());
    // Turning reduced motion back on drops the pulse to 0 at once rather than letting it finish.
    EXPECT_EQ(faded->pulse(), 0) << "back at rest at once";
    EXPECT_DOUBLE_EQ(faded->drawnOpacity(), 1.0);
    EXPECT_EQ(s.clock.pendingTimers(), 0);
}

TEST(Blinking, ANewLookKeepsThePulseAndTurningOffAndOnStartsFromRest) {
    Scoped s;
    auto *glyph = s.add(new Blinking(fade(true)));
    s.show();
    s.advance(550ms);
    BlinkingLook same = fade(true);
    same.icon = icons::Icon::swapVert; // a refresh that changes something else
    // The new look is still active, so the pulse carries on from where it stood.
    glyph->setLook(same);
    EXPECT_NEAR(glyph->pulse(), 0.5, 0.02) << "the pulse does not jump";

    // An inactive look resets the pulse to 0 and cancels the frame timer.
    glyph->setLook(fade(false));
    EXPECT_FALSE(glyph->isPulsing());
    EXPECT_EQ(glyph->pulse(), 0);
    EXPECT_EQ(s.clock.pendingTimers(), 0);
    s.advance(300ms);
    glyph->setLook(fade(true));
    EXPECT_EQ(glyph->pulse(), 0) << "a new pulse starts from rest";
    s.advance(275ms);
    // The pulse restarts from 0 when the look turns active, so 275 ms of the 1100 ms rise gives t
    // = 0.25.
    EXPECT_NEAR(glyph->pulse(), 0.25, 0.02);
}

TEST(Blinking, DrawsNoFramesWhileHidden) {
    Scoped s;
    auto *glyph = s.add(new Blinking(fade(true)));
    s.show();
    // A shown glyph has exactly one frame timer, and a hidden one has none.
    EXPECT_EQ(s.clock.pendingTimers(), 1);
    glyph->hide();
    EXPECT_EQ(s.clock.pendingTimers(), 0);
    s.advance(550ms);
    glyph->show();
    platform::drainEvents();
    EXPECT_EQ(s.clock.pendingTimers(), 1);
    // The pulse keeps time while the glyph is hidden, so after 550 ms it shows again at 0.5.
    EXPECT_NEAR(glyph->pulse(), 0.5, 0.02) << "shown again where the pulse stands now";
}

TEST(TransfersGlyph, BlinksRedAndGlowsExactlyWhileThereIsAReason) {
    // With no reason to blink the look is inactive, with no glow and no colour. In flight and
    // finished both give an active look that glows red.
    const std::pair<std::optional<TransferBlink>, bool> cases[] = {
        {std::nullopt, false}, {TransferBlink::inFlight, true}, {TransferBlink::finished, true}};
    for (const auto &[blink, active] : cases) {
        const BlinkingLook look = transfersGlyph(icons::Icon::swapVert, blink, 18);
        EXPECT_EQ(look.active, active);
        EXPECT_EQ(look.glow, active);
        EXPECT_EQ(look.color.has_value(), active);
        if (look.color) {
            EXPECT_EQ(*look.color, red);
        }
        EXPECT_EQ(look.size, 18);
        EXPECT_EQ(look.icon, icons::Icon::swapVert);
    }
    EXPECT_EQ(transfersGlyph(icons::Icon::swapVert, TransferBlink::inFlight, 24),
              transfersGlyph(icons::Icon::swapVert, TransferBlink::finished, 24))
        << "in flight and finished look the same";
}

} // namespace
