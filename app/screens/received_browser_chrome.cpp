/*
 * Provides small chrome widgets for the browser. OneLineLabel paints its text on one line, elided
 * on the right to its width. CategoryChips is a horizontally scrolling row of checkable buttons
 * whose checked state changes only through setOptions(). ToolIconButton is enabled exactly when it
 * holds an action. BusySpinner rotates an arc on a timer that runs only while shown and motion is
 * not reduced.
 */
#include "app/screens/received_browser_chrome.h"

#include "app/screens/formatters.h"
#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"
#include "app/screens/theme_scheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace quaylet {

OneLineLabel::OneLineLabel(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Same text returns early; updateGeometry() is needed because sizeHint() depends on the text.
void OneLineLabel::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Stored in the palette and read back in paintEvent().
void OneLineLabel::setColor(const QColor &color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QString OneLineLabel::shownText() const { return fontMetrics().elidedText(text_, Qt::ElideRight, width()); }

// Asks for the full unelided width plus 2 pixels of slack.
QSize OneLineLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(text_) + 2, fontMetrics().height()}; }

// Zero minimum width lets layouts shrink it to nothing, with the text elided.
QSize OneLineLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void OneLineLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// Both bars are off; wheelEvent() scrolls instead, and the trailing stretch keeps chips at the
// starting edge.
CategoryChips::CategoryChips(QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *content = new QWidget(this);
    row_ = new QHBoxLayout(content);
    row_->setContentsMargins(2, 2, 2, 2);
    row_->setSpacing(6);
    row_->addStretch(1);
    setWidget(content);
    setFixedHeight(36);
}

// Reports the content's size, so a layout offers the row its full width when possible.
QSize CategoryChips::sizeHint() const { return widget()->sizeHint(); }

QSize CategoryChips::minimumSizeHint() const { return {0, 36}; }

void CategoryChips::wheelEvent(QWheelEvent *event) {
    QScrollBar *bar = horizontalScrollBar();
    // Both wheel axes move the horizontal bar; one notch down (y = -120) adds 120.
    bar->setValue(bar->value() - event->angleDelta().y() - event->angleDelta().x());
    event->accept();
}

// Chips only grow to match the options; extras are hidden, not deleted, and each chip keeps the
// index it was created with.
void CategoryChips::setOptions(const QList<CategoryChipOption> &options) {
    while (chips_.size() < options.size()) {
        auto *chip = new QToolButton(widget());
        chip->setCheckable(true);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIconSize(QSize(18, 18));
        chip->setFixedHeight(32);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setStyleSheet(QStringLiteral(
            "QToolButton { border: 1px solid %1; border-radius: 8px; padding: 0 10px 0 8px; color: %2; background: transparent; }"
            "QToolButton:checked { background: %3; border-color: %3; color: %4; }"
            "QToolButton:focus { border: 2px solid %5; }")
                                .arg(QColor::fromRgba(scheme::outlineVariant).name(), QColor::fromRgba(scheme::onSurfaceVariant).name(),
                                     QColor::fromRgba(scheme::secondaryContainer).name(),
                                     QColor::fromRgba(scheme::onSecondaryContainer).name(), QColor::fromRgba(scheme::primary).name()));
        const int index = int(chips_.size());
        connect(chip, &QToolButton::clicked, this, [this, index] {
            // Clicking already toggled the check, so this undoes it; the next setOptions() sets
            // the real state.
            chips_[index]->setChecked(!chips_[index]->isChecked()); // the row never selects by itself
            if (index < int(callbacks_.size()) && callbacks_[index]) callbacks_[index]();
        });
        // Inserted before the stretch, at its own index.
        row_->insertWidget(index, chip);
        chips_.append(chip);
    }
    // Callbacks are replaced on every call and looked up by index at click time.
    callbacks_.clear();
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        QToolButton *chip = chips_[i];
        chip->setVisible(i < options.size());
        if (i >= options.size()) continue;
        const CategoryChipOption &option = options[i];
        // The visible text is the count; the label becomes the tooltip and accessible name.
        chip->setText(formatCount(option.count));
        chip->setToolTip(option.label);
        chip->setAccessibleName(option.label);
        chip->setChecked(option.selected);
        const QColor iconColor = QColor::fromRgba(option.selected ? scheme::onSecondaryContainer : scheme::onSurfaceVariant);
        chip->setIcon(icons::toIcon(option.icon, 18, iconColor));
        callbacks_.push_back(option.onSelected);
    }
}

// Out-of-range indexes return nullptr.
QAbstractButton *CategoryChips::chip(int index) const { return chips_.value(index); }

ToolIconButton::ToolIconButton(QWidget *parent) : QToolButton(parent) {
    setFixedSize(34, 40);
    setIconSize(QSize(22, 22));
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (onPressed_) onPressed_();
    });
}

// Disabled pixmaps, drawn in outlineVariant, are added to the icon; the button is enabled only
// when an action was given.
void ToolIconButton::setAction(icons::Icon icon, std::function<void()> onPressed, const QString &tooltip) {
    onPressed_ = std::move(onPressed);
    QIcon shown = icons::toIcon(icon, 22, QColor::fromRgba(scheme::onSurfaceVariant));
    const QIcon disabled = icons::toIcon(icon, 22, QColor::fromRgba(scheme::outlineVariant));
    for (const QSize &size : disabled.availableSizes()) shown.addPixmap(disabled.pixmap(size), QIcon::Disabled);
    setIcon(shown);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setEnabled(bool(onPressed_));
}

BusySpinner::BusySpinner(int size, QWidget *parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
}

void BusySpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Pen width is a tenth of the size, at least 2: 36 gives 3.6, 16 gives 2.
    const qreal pen = std::max(2.0, size_ / 10.0);
    painter.setPen(QPen(QColor::fromRgba(theme::brandBlue), pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Angles are in sixteenths of a degree: a 270-degree arc whose start moves clockwise as angle_
    // grows.
    painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent *) {
    const ScreenScope *scope = ScreenScope::maybeOf(this);
    // Starts one 40 ms timer per show unless the screen scope asks for reduced motion.
    if (!timer_ && !(scope && scope->reduceMotion())) timer_ = startTimer(40);
}

void BusySpinner::hideEvent(QHideEvent *) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
}

void BusySpinner::timerEvent(QTimerEvent *) {
    // At 12 degrees per 40 ms tick, a full turn takes 30 ticks, or 1.2 seconds.
    angle_ = (angle_ + 12) % 360;
    update();
}

} // namespace quaylet
