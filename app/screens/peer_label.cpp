#include "app/screens/peer_label.h"

#include "app/screens/middle_ellipsis.h"

namespace quaylet {

QString oneLinePeerName(const QString &name) {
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

QString shortPeerName(const QString &name) {
    // Counted in characters, not pixels: the same cut in every font.
    const auto length = [](const QString &text) { return double(text.size()); };
    return middleEllipsis(oneLinePeerName(name), shortPeerNameLength, length);
}

} // namespace quaylet
