#include "app/screens/plain_tooltip.h"

#include "app/screens/middle_ellipsis.h"

namespace quaylet {

QString plainToolTipShown(const QString &text) {
    const auto length = [](const QString &t) { return double(t.size()); };
    return middleEllipsis(text, plainToolTipLength, length);
}

QString plainToolTip(const QString &text) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<p style='white-space:pre-wrap'>") + plainToolTipShown(text).toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace quaylet
