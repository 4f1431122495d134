/*
 * Draws the wide arrangement's segmented tab bar: a rounded pale strip holding one PaneTabButton
 * per tab. setTabs() lets remakeTabs reuse or rebuild the buttons and wire their clicks to
 * tabSelected, then presents each tab with its selection. A button animates its white card through
 * highlight_. The value is eased from where it stood at the change to the target over
 * selectionDuration, on a FrameTicker driven by the screen scope's clock.
 */
#include "app/screens/pane_tab_bar.h"

#include "app/screens/blinking.h"
#include "app/screens/easing.h"
#include "app/screens/elided_label.h"
#include "app/screens/frame_ticker.h"
#include "app/screens/screen_scope.h"
#include "app/screens/tab_button.h"
#include "app/screens/theme.h"
#include "app/screens/transfers_glyph.h"
#include "platform/clock.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace quaylet {

namespace {

constexpr QRgb stripColour = 0xFFE8EDF6;
constexpr QRgb selectedInk = 0xFF101A2F;
constexpr QRgb mutedInk = 0xFF5E6A82;
constexpr int stripPadding = 3;
constexpr int tabGap = 2;
constexpr int tabHeight = 34;
constexpr int glyphSize = 18;
constexpr qreal stripRadius = 12;
constexpr qreal tabRadius = 9;

} // namespace

// One tab: its glyph and label centred over a background that fades in when
// it is selected.
class PaneTabButton : public TabButton {
public:
    // The ticker's callback is showFrame, which reads clock_, so the ticker is only started in
    // slideTo after clock_ is set.
    explicit PaneTabButton(QWidget *parent) : TabButton(parent), ticker_([this] { showFrame(); }) {
        setFixedHeight(tabHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(6);
        glyph_ = new Blinking({}, this);
        label_ = new ElidedLabel({}, this);
        label_->setObjectName(QStringLiteral("tabLabel"));
        QFont font = label_->font();
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        label_->setFont(font);
        label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addStretch(1);
        row->addWidget(glyph_);
        row->addWidget(label_, 0);
        row->addStretch(1);
    }

    void present(const PaneTab &tab, bool selected) {
        setText(tab.label); // what accessibility tools read
        setAccessibleName(tab.label);
        label_->setText(tab.label);
        const QColor ink = QColor::fromRgba(selected ? selectedInk : mutedInk);
        label_->setColor(ink);
        if (tab.blink) {
            glyph_->setAmbientColor(ink);
            glyph_->setLook(transfersGlyph(tab.icon, tab.blink, glyphSize));
        } else {
            glyph_->setAmbientColor(QColor::fromRgba(theme::brandBlue));
            glyph_->setLook(BlinkingLook{.active = false, .icon = tab.icon, .size = glyphSize});
        }
        // Only a change of selection slides the card, so presenting the same tabs again, as every
        // setTabs does, leaves a running slide or a settled card alone.
        if (selected != isChecked()) {
            setChecked(selected);
            slideTo(selected ? 1.0 : 0.0);
        }
    }

    Blinking *glyph() const { return glyph_; }
    ElidedLabel *label() const { return label_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half-pixel insets put the antialiased edges on pixel centres; the extra pixel at the
        // bottom leaves room for the shadow.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
        if (highlight_ > 0) {
            painter.setOpacity(highlight_);
            // A soft shadow: two widening, fading outlines below the card.
            for (int i = 2; i >= 1; --i) {
                QPainterPath shadow;
                shadow.addRoundedRect(box.translated(0, i * 0.5).adjusted(-i * 0.5, 0, i * 0.5, i * 0.5), tabRadius, tabRadius);
                painter.fillPath(shadow, QColor(16, 26, 47, 14 * (3 - i)));
            }
            QPainterPath card;
            card.addRoundedRect(box, tabRadius, tabRadius);
            painter.fillPath(card, Qt::white);
            painter.setOpacity(1);
        }
        paintFocusRing(painter, box.adjusted(1, 1, -1, -1), tabRadius - 1);
    }

private:
    void slideTo(double target) {
        // Starting from the current highlight_ rather than 0 or 1 lets a reversal in mid-slide go
        // on from where the card is.
        from_ = highlight_;
        target_ = target;
        ScreenScope *scope = ScreenScope::maybeOf(this);
        // Without a scope there is no clock to animate on; reduced motion or a hidden tab jumps
        // straight to the target.
        if (!scope || scope->reduceMotion() || !isVisible()) {
            ticker_.stop();
            highlight_ = target_;
            update();
            return;
        }
        clock_ = &scope->clock();
        startMicros_ = clock_->microsecondsSinceEpoch();
        ticker_.stop();
        ticker_.start(*clock_);
    }

    void showFrame() {
        const qint64 total = std::chrono::duration_cast<std::chrono::microseconds>(PaneTabBar::selectionDuration).count();
        // Example: 80 ms after the start, progress is 80000 / 160000 = 0.5; the clamp holds a late
        // frame at 1 and a clock that steps back at 0.
        const double progress = std::clamp(double(clock_->microsecondsSinceEpoch() - startMicros_) / double(total), 0.0, 1.0);
        highlight_ = from_ + (target_ - from_) * easing::easeOut(progress);
        if (progress >= 1) ticker_.stop();
        update();
    }

    Blinking *glyph_;
    ElidedLabel *label_;
    FrameTicker ticker_;
    platform::Clock *clock_ = nullptr;
    qint64 startMicros_ = 0;
    double from_ = 0;
    double target_ = 0;
    double highlight_ = 0;
};

PaneTabBar::PaneTabBar(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Strip height: 34 + 2 × 3 = 40 pixels, one tab plus the padding above and below.
    setFixedHeight(tabHeight + 2 * stripPadding);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(stripPadding, stripPadding, stripPadding, stripPadding);
    row->setSpacing(tabGap);
}

void PaneTabBar::setTabs(const QList<PaneTab> &tabs, int selected) {
    remakeTabs<PaneTabButton>(
        tabs_, tabs.size(), this, [this] { return new PaneTabButton(this); },
        [this](int index) { emit tabSelected(index); });
    // An index outside 0..size-1 marks no tab, yet it is kept and returned by selected().
    selected_ = selected;
    for (qsizetype i = 0; i < tabs.size(); ++i) tabs_[i]->present(tabs[i], i == selected);
}

TabButton *PaneTabBar::tab(int index) const { return tabs_.value(index); }
// An out-of-range index gives null, as tabs_.value does for tab().
Blinking *PaneTabBar::glyph(int index) const { return index >= 0 && index < tabs_.size() ? tabs_[index]->glyph() : nullptr; }
ElidedLabel *PaneTabBar::label(int index) const { return index >= 0 && index < tabs_.size() ? tabs_[index]->label() : nullptr; }

void PaneTabBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(rect()), stripRadius, stripRadius);
    painter.fillPath(strip, QColor::fromRgba(stripColour));
}

} // namespace quaylet
