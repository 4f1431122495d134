#include "app/screens/wrapping_button.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <algorithm>

namespace quaylet {

namespace {

constexpr int iconGap = 4; // the style's space between icon and text

} // namespace

WrappingButton::WrappingButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    // It may be narrower than its one-line label; then it grows in height.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    policy.setVerticalPolicy(QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingButton::textRoom(int width) const {
    // The label breaks exactly when the button is narrower than it wants to
    // be on one line: the room is the width less what the style adds.
    return width - (QPushButton::sizeHint().width() - QFontMetrics(font()).horizontalAdvance(text()));
}

QStringList WrappingButton::linesFor(int width) const {
    const QString label = text();
    const int room = textRoom(width);
    if (label.isEmpty() || QFontMetrics(font()).horizontalAdvance(label) <= room) return {label};
    QTextLayout layout(label, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, room));
        lines.append(label.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize WrappingButton::sizeAround(const QStringList &lines) const {
    const QFontMetrics metrics(font());
    int textWidth = 0;
    for (const QString &line : lines) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = lines.join(QLatin1Char('\n'));
    int width = textWidth;
    int height = metrics.height() * int(std::max<qsizetype>(1, lines.size()));
    if (!icon().isNull()) {
        width += iconSize().width() + iconGap;
        height = std::max(height, iconSize().height());
    }
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), this);
}

QSize WrappingButton::minimumSizeHint() const {
    // The longest word on a line of its own.
    const QFontMetrics metrics(font());
    QString widest;
    for (const QString &word : linesFor(1)) {
        if (metrics.horizontalAdvance(word) > metrics.horizontalAdvance(widest)) widest = word;
    }
    return sizeAround({widest}).boundedTo(sizeHint());
}

int WrappingButton::heightForWidth(int width) const {
    const QStringList lines = linesFor(width);
    return lines.size() <= 1 ? sizeHint().height() : sizeAround(lines).height();
}

void WrappingButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownLines().join(QLatin1Char('\n'));
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace quaylet
