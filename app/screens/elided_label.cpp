/*
 * Paints one line of text cut at the right edge, recomputing the cut from the current width on
 * every paint. Text, size and font changes keep the layout hint, the accessible name (the text
 * without bidi isolates) and the optional tooltip in step. The tooltip holds the full text only
 * while the shown text differs from it. elidedLine makes one with its own font, colour and
 * cut-text tooltip.
 */
#include "app/screens/elided_label.h"

#include "app/screens/bidi_isolates.h"
#include "app/screens/plain_tooltip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace quaylet {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(withoutIsolates(text_));
}

void ElidedLabel::setText(const QString &text) {
    // The same text returns early and skips a relayout and repaint.
    if (text == text_) return;
    text_ = text;
    setAccessibleName(withoutIsolates(text_));
    updateGeometry();
    update();
    updateToolTip();
}

void ElidedLabel::setToolTipWhenCut(bool on) {
    toolTipWhenCut_ = on;
    updateToolTip();
}

void ElidedLabel::updateToolTip() {
    // At zero width, before the first layout, no tooltip is set. When the option is off, this
    // leaves the tooltip untouched.
    if (toolTipWhenCut_) setToolTip(width() > 0 && shownText() != text_ ? plainToolTip(text_) : QString());
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void ElidedLabel::setColor(const QColor &color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text_, Qt::ElideRight, width()); }

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // One pixel of slack, so that at the preferred width the full text fits and is not cut through
    // rounding.
    return {metrics.horizontalAdvance(text_) + 1, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // The label can shrink until only the ellipsis is left.
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")) + 1, metrics.height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // TextSingleLine draws any line breaks as spaces, so the text stays on one line.
    painter.drawText(rect(), static_cast<int>(alignment_) | Qt::TextSingleLine, shownText());
}

void ElidedLabel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // New metrics change both the preferred size and the point where the text is cut.
        updateGeometry();
        updateToolTip();
    }
}

ElidedLabel *elidedLine(int pixelSize, QFont::Weight weight, const QColor &colour, QWidget *parent) {
    auto *label = new ElidedLabel({}, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setColor(colour);
    label->setToolTipWhenCut(true);
    return label;
}

} // namespace quaylet
