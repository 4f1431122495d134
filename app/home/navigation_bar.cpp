/*
 * Draws the narrow arrangement's bottom bar and keeps its labels readable at the current width.
 * setDestinations sets up NavigationDestination buttons through remakeTabs, presents each with its
 * glyph, label and selected state, and then fits the labels; resizeEvent fits them too. Fitting
 * picks one label size for all destinations and raises the bar's height by one line spacing when
 * labels need a second line. It is skipped when the buttons, labels and width match the last fit.
 * Each destination paints its own pill and focus ring, and the bar paints its white background and
 * top border.
 */
#include "app/home/navigation_bar.h"

#include "app/screens/tab_button.h"
#include "app/screens/theme_scheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quaylet {

namespace {

constexpr int barHeight = 72; // with one line of labels
// The label sizes tried in turn, largest first, until every label fits.
constexpr int labelSizes[] = {12, 11, 10};
// The selected pill is painted at this size, and the glyph's spacing above and below is derived
// from its height.
constexpr QSize pillSize{56, 30};
constexpr QRgb selectedInk = 0xFF101A2F;
constexpr QRgb mutedInk = 0xFF5E6A82;
constexpr QRgb borderColour = 0xFFE3E7F0;

} // namespace

// One destination: the glyph centred on its pill, the label below, broken
// between words onto a second line where one is too narrow for it.
class NavigationDestination : public TabButton {
public:
    explicit NavigationDestination(QWidget *parent) : TabButton(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *column = new QVBoxLayout(this);
        // The side margins equal labelMargin, which linesAt subtracts twice when it measures a
        // label's room.
        column->setContentsMargins(labelMargin, 10, labelMargin, 8);
        column->setSpacing(4);
        glyph_ = new Blinking({}, this);
        label_ = new QLabel(this);
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The ignored horizontal size makes a long label wrap within its destination's share
        // instead of widening it.
        label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setLabelSize(labelSizes[0]);
        // Half of what the pill's height leaves over a 24-pixel glyph: 3 pixels above and 3 below
        // for the 30-pixel pill.
        column->addSpacing((pillSize.height() - 24) / 2);
        column->addWidget(glyph_, 0, Qt::AlignHCenter);
        column->addSpacing((pillSize.height() - 24) / 2);
        column->addWidget(label_, 1);
    }

    // The button text is set as well, and fitLabels reads it back to decide whether a new fit is
    // needed.
    void present(const NavigationBar::Destination &destination, bool selected) {
        setText(destination.label);
        setAccessibleName(destination.label);
        setChecked(selected);
        const QColor ink = QColor::fromRgba(selected ? selectedInk : mutedInk);
        label_->setText(destination.label);
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, ink);
        label_->setPalette(palette);
        glyph_->setAmbientColor(ink);
        glyph_->setLook(destination.glyph);
        update();
    }

    void setLabelSize(int pixels) {
        QFont font = label_->font();
        font.setPixelSize(pixels);
        // The weight is set together with the size each time, so a new fit keeps the labels
        // DemiBold.
        font.setWeight(QFont::DemiBold);
        label_->setFont(font);
    }

    // The lines the label takes at `pixels` in a destination `width` wide;
    // none when a word is too wide for it or it needs more than two lines.
    int linesAt(int pixels, int width) const {
        QFont font = label_->font();
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const int room = width - 2 * labelMargin;
        // A rectangle about a million pixels tall leaves height unbounded, so only the width
        // limits wrapping.
        const QRect needed = metrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, label_->text());
        // Rounds the height to whole lines. With a 15-pixel spacing, heights of 30 and 37 count as
        // 2 lines and 38 counts as 3.
        const int lines = (needed.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing();
        // A word wider than the room widens the bounding rect past it, which gives 0; max makes a
        // zero height count as one line.
        return needed.width() <= room && lines <= 2 ? std::max(1, lines) : 0;
    }

    Blinking *glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill(QPointF((width() - pillSize.width()) / 2.0, 7), QSizeF(pillSize));
        if (isChecked()) {
            QPainterPath path;
            path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            painter.fillPath(path, QColor::fromRgba(scheme::secondaryContainer));
        }
        paintFocusRing(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 10);
    }

private:
    static constexpr int labelMargin = 4;

    Blinking *glyph_;
    QLabel *label_;
};

NavigationBar::NavigationBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 0);
    row->setSpacing(0);
}

void NavigationBar::setDestinations(const QList<Destination> &destinations, int selected) {
    // New destinations are parented to the bar, and a click only reports its index; selected_
    // changes only through this call.
    remakeTabs<NavigationDestination>(
        destinations_, destinations.size(), this, [this] { return new NavigationDestination(this); },
        [this](int index) { emit destinationSelected(index); });
    selected_ = selected;
    // A selected index outside the list marks no destination as selected.
    for (qsizetype i = 0; i < destinations.size(); ++i) destinations_[i]->present(destinations[i], i == selected);
    fitLabels();
}

void NavigationBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitLabels();
}

void NavigationBar::fitLabels() {
    // There is nothing to fit before any destination exists or before the bar has a width.
    if (destinations_.isEmpty() || width() <= 0) return;
    Fit wanted{destinations_, {}, width()};
    for (const NavigationDestination *destination : destinations_) wanted.labels << destination->text();
    // A refresh with the same buttons, labels and width leaves the fonts and the height alone.
    if (wanted == fitted_) return;
    fitted_ = std::move(wanted);
    const QMargins margins = layout()->contentsMargins();
    // Each destination's equal share of the inner width: 360 wide, less margins of 4 and 4, over
    // four tabs gives 88 each.
    const int each = (width() - margins.left() - margins.right()) / int(destinations_.size());
    // One size for the whole bar: the largest at which no label is cut.
    int pixels = labelSizes[std::size(labelSizes) - 1];
    int lines = 2;
    for (const int size : labelSizes) {
        int most = 0;
        for (const NavigationDestination *destination : destinations_) {
            const int needed = destination->linesAt(size, each);
            // A label that cannot fit resets most to 0 and stops the try at this size. Otherwise
            // most keeps the largest line count so far.
            most = needed == 0 ? 0 : std::max(most, needed);
            if (most == 0) break;
        }
        if (most > 0) {
            pixels = size;
            lines = most;
            break;
        }
    }
    for (NavigationDestination *destination : destinations_) destination->setLabelSize(pixels);
    QFont font;
    font.setPixelSize(pixels);
    // Two lines of labels add one line spacing at the chosen size to the 72-pixel height; one line
    // keeps the bar at 72.
    setFixedHeight(barHeight + (lines - 1) * QFontMetrics(font).lineSpacing());
}

// QList::value returns null for an index outside the list, as glyph does with its explicit check.
TabButton *NavigationBar::destination(int index) const { return destinations_.value(index); }

Blinking *NavigationBar::glyph(int index) const {
    return index >= 0 && index < destinations_.size() ? destinations_[index]->glyph() : nullptr;
}

void NavigationBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(borderColour));
}

} // namespace quaylet
