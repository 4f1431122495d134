/*
 * Prepares peer device names for display. oneLine turns control characters and line or paragraph
 * separators into spaces; the result is then optionally cut in the middle and wrapped in isolates.
 */
#include "app/screens/peer_label.h"

#include "app/screens/bidi_isolates.h"
#include "app/screens/middle_ellipsis.h"

#include <QLabel>

namespace quaylet {

namespace {

QString oneLine(const QString &name) {
    QString line = name;
    for (QChar &c : line) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            c = QLatin1Char(' ');
        }
    }
    return line;
}

} // namespace

QString oneLinePeerName(const QString &name) { return isolated(oneLine(name)); }

QString shortPeerName(const QString &name) {
    // Counted in characters, not pixels: the same cut in every font.
    const auto length = [](const QString &text) { return double(text.size()); };
    return isolated(middleEllipsis(oneLine(name), shortPeerNameLength, length));
}

void setTextInOwnDirection(QLabel *label, const QString &text) {
    label->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    label->setText(text);
}

} // namespace quaylet
