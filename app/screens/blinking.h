#pragma once

#include "app/screens/frame_ticker.h"
#include "app/screens/icons.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

class QGraphicsDropShadowEffect;

namespace quaylet {

class ScreenScope;

// What an attention glyph shows: which icon at which size, whether it pulses,
// and how. Without `color` it fades (opacity 1.0 down to 0.2); with a colour
// it pulses from the surrounding ink to that colour, glowing when `glow`.
struct BlinkingLook {
    bool active = false;
    icons::Icon icon = icons::Icon::moreVert;
    int size = 24;
    std::optional<QColor> color;
    bool glow = false;
    bool operator==(const BlinkingLook &) const = default;
};

// An icon that pulses while its look is active: 1.1 s up, 1.1 s down, without
// end, on the screen scope's clock. It stands still at rest when the platform
// asks for reduced motion (and follows a change of that setting at once), and
// draws no frames while hidden. A new look with the same `active` keeps the
// pulse where it is; turning it off returns to rest at once, and on again
// starts a new pulse from rest. Used by the menu button and, through
// transfersGlyph, by the Transfers tabs.
class Blinking : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pulseDuration{1100};
    static constexpr double lowestOpacity = 0.2;
    // The ink when the surroundings give none.
    static constexpr QRgb defaultInk = 0xFF101A2F;

    explicit Blinking(BlinkingLook look = {}, QWidget *parent = nullptr);

    void setLook(const BlinkingLook &look);
    const BlinkingLook &look() const { return look_; }
    // The colour of the icons around it (the rest colour of a pulse); none
    // gives defaultInk.
    void setAmbientColor(const QColor &color);

    // The pulse runs (its frames pause while the glyph is hidden).
    bool isPulsing() const { return pulseStartMicros_.has_value(); }
    // 0 at rest, 1 at the top of a pulse.
    double pulse() const { return t_; }
    double drawnOpacity() const;
    QColor drawnColor() const;
    // The blur radius of the glow; 0 when there is none.
    double glowRadius() const;

    QSize sizeHint() const override { return {look_.size, look_.size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();
    void showFrame();
    void applyGlow();
    ScreenScope *scope();
    QColor ambient() const;

    BlinkingLook look_;
    QColor ambient_;
    bool reduceMotion_ = false;
    std::optional<qint64> pulseStartMicros_;
    double t_ = 0;
    FrameTicker ticker_;
    QPointer<ScreenScope> watchedScope_;
    QGraphicsDropShadowEffect *glowEffect_ = nullptr;
};

} // namespace quaylet
