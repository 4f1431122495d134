/*
 * Lays text out with QTextLayout at the widget's width, keeps at most maxLines lines with the last
 * one elided, and paints those cached lines. relayout refreshes the cache, the cut flag and the
 * tooltip after a change of text, size or font; heightForWidth and sizeHint lay out again at the
 * asked width without touching the cache.
 */
#include "app/screens/clamped_text.h"

#include "app/screens/bidi_isolates.h"
#include "app/screens/plain_tooltip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace quaylet {

// At least one line: 0 or a negative count becomes 1.
ClampedText::ClampedText(int maxLines, QWidget *parent) : QWidget(parent), maxLines_(std::max(1, maxLines)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    // The accessible name is the text without its bidi isolate marks.
    setAccessibleName(withoutIsolates(text_));
    relayout();
    updateGeometry();
}

void ClampedText::setColor(const QColor &color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QStringList ClampedText::layoutLines(int width, bool *cut) const {
    *cut = false;
    // Empty text or a width of 0 or less gives no lines and no cut.
    if (text_.isEmpty() || width <= 0) return {};
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(textDirection());
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // Once maxLines_ - 1 lines are made, the current line takes the rest of the text: with
        // maxLines 2 the first line wraps normally and the second holds the remainder, elided;
        // with maxLines 1 the whole text is elided onto one line.
        if (lines.size() == maxLines_ - 1) {
            // The last line takes the rest of the text, cut to fit.
            const QString rest = text_.mid(line.textStart());
            const QString shown = QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
            *cut = shown != rest;
            lines.append(shown);
            break;
        }
        // Trimmed so spaces at a wrap point do not shift a line.
        lines.append(text_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void ClampedText::relayout() {
    bool cut = false;
    lines_ = layoutLines(width(), &cut);
    cut_ = cut;
    setToolTip(cut_ ? plainToolTip(text_) : QString());
    update();
}

int ClampedText::heightForWidth(int width) const {
    bool cut = false;
    // Empty text still gets one line of height; three lines at a spacing of 17 give 51.
    const auto lines = std::max<qsizetype>(1, layoutLines(width, &cut).size());
    return int(lines) * QFontMetrics(font()).lineSpacing();
}

QSize ClampedText::sizeHint() const {
    const QFontMetrics metrics(font());
    // Wide enough for the text on one line plus a pixel, but no wider than 360.
    const int width = std::min(metrics.horizontalAdvance(text_) + 1, 360);
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // The smallest size still shows an ellipsis on one line.
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")) + 1, metrics.lineSpacing()};
}

Qt::LayoutDirection ClampedText::textDirection() const {
    return text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void ClampedText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // The lines read in the text's own direction (a path stays left to right
    // in an Arabic window) and stand at the window's starting edge.
    painter.setLayoutDirection(textDirection());
    // AlignAbsolute keeps left and right literal, so the painter's layout direction set above does
    // not mirror the alignment.
    const Qt::Alignment start = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const int spacing = QFontMetrics(font()).lineSpacing();
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        // Each line gets its own row one line spacing high.
        painter.drawText(QRect(0, int(i) * spacing, width(), spacing), start | Qt::AlignVCenter | Qt::TextSingleLine,
                         lines_[i]);
    }
}

void ClampedText::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ClampedText::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        relayout();
        updateGeometry();
    }
}

} // namespace quaylet
