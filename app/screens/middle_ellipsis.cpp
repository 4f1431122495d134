/*
 * Shortens text too wide for a width by cutting out its middle, keeping a short file extension
 * whole and keeping text wrapped in directional isolates inside them. middleEllipsis
 * binary-searches how many code units to keep, testing each candidate with the caller's width
 * measure. MiddleEllipsisText paints its text in bold, cut to its contents width on each paint;
 * its size hint is the full text's width and its minimum is the ellipsis alone.
 */
#include "app/screens/middle_ellipsis.h"

#include "app/screens/bidi_isolates.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quaylet {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// The first `n` code units, one fewer when the cut would fall inside a pair.
QString safeLeft(const QString &text, qsizetype n) {
    // Never splits a surrogate pair: for a, a pair and b, cutting at 2 would keep half the pair,
    // so 1 unit is kept.
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate()) --n;
    return text.left(n);
}

// The last `n` code units, one fewer when the cut would fall inside a pair.
QString safeRight(const QString &text, qsizetype n) {
    const qsizetype start = text.size() - n;
    // The same rule from the end: the kept part never starts on the low half of a pair.
    if (n > 0 && start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate()) --n;
    return text.right(n);
}

QString extensionSuffix(const QString &text) {
    const qsizetype i = text.lastIndexOf(QLatin1Char('.'));
    // No dot, a dot at index 0 or a trailing dot means no extension.
    if (i < 1 || i == text.size() - 1) return {};
    const QString suffix = text.mid(i);
    // Suffixes over 9 units including the dot, or with a path separator after the dot, are cut
    // like the rest of the text.
    if (suffix.size() > 9 || suffix.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('\\'))) return {};
    return suffix;
}

} // namespace

QString middleEllipsis(const QString &text, double availableWidth, const TextMeasure &measure) {
    // Empty text or a non-finite or non-positive width returns the text unchanged.
    if (text.isEmpty() || !std::isfinite(availableWidth) || !(availableWidth > 0)) return text;
    if (measure(text) <= availableWidth) return text;
    // A name in isolates is cut as the name itself, and stays in them.
    if (isWholeIsolate(text)) {
        const QString open = text.left(1);
        const QString close = QString(QChar(popDirectionalIsolate));
        const auto wrapped = [&](const QString &inner) { return open + inner + close; };
        return wrapped(middleEllipsis(text.mid(1, text.size() - 2), availableWidth,
                                      [&](const QString &inner) { return measure(wrapped(inner)); }));
    }

    const QString suffix = extensionSuffix(text);
    const QString head = suffix.isEmpty() ? text : text.left(text.size() - suffix.size());
    const auto candidate = [&](qsizetype n) {
        if (!suffix.isEmpty()) return joinCut(safeLeft(head, n), suffix);
        // Without an extension, 60% of the kept units come from the start, rounded up: n = 5 keeps
        // 3 leading and 2 trailing.
        const auto keep = static_cast<qsizetype>(std::ceil(static_cast<double>(n) * 0.6));
        return joinCut(safeLeft(text, keep), n - keep >= 1 ? safeRight(text, n - keep) : QString());
    };

    // If no candidate fits, not even the one keeping no units, the bare ellipsis is returned.
    QString best = kEllipsis;
    qsizetype lo = 0;
    qsizetype hi = head.size();
    // Searches 0 to head.size() kept units, keeping the last candidate that fit as the range
    // narrows.
    while (lo <= hi) {
        const qsizetype mid = (lo + hi) / 2;
        QString attempt = candidate(mid);
        if (measure(attempt) <= availableWidth) {
            best = std::move(attempt);
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

MiddleEllipsisText::MiddleEllipsisText(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MiddleEllipsisText::setText(const QString &text) {
    if (text == text_) return;
    text_ = text;
    // The size hint follows the full text's width, so the layout is told of the change.
    updateGeometry();
    update();
}

QFont MiddleEllipsisText::boldFont() const {
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    return bold;
}

QString MiddleEllipsisText::shownText() const {
    const QFontMetricsF metrics(boldFont());
    // Cut afresh at each call to the current contents width, so resizing needs no extra step.
    return middleEllipsis(text_, contentsRect().width(),
                          [&metrics](const QString &candidate) { return metrics.horizontalAdvance(candidate); });
}

QSize MiddleEllipsisText::sizeHint() const {
    const QFontMetricsF metrics(boldFont());
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height())));
}

QSize MiddleEllipsisText::minimumSizeHint() const {
    const QFontMetricsF metrics(boldFont());
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(kEllipsis))), static_cast<int>(std::ceil(metrics.height())));
}

void MiddleEllipsisText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(boldFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

void MiddleEllipsisText::changeEvent(QEvent *event) {
    // A font change alters the hints, so the layout is told; the text itself is cut again at the
    // next paint.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace quaylet
