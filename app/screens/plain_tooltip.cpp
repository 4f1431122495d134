#include "app/screens/plain_tooltip.h"

#include "app/screens/bidi_isolates.h"
#include "app/screens/middle_ellipsis.h"

namespace quaylet {

namespace {

// The text as the tooltip shows it, cut, each line in isolates: a tooltip
// shows text from outside the catalogue in a window of either direction.
QString shownWithIsolates(const QString &text) {
    const auto length = [](const QString &t) { return double(withoutIsolates(t).size()); };
    return isolated(middleEllipsis(text, plainToolTipLength, length));
}

} // namespace

QString plainToolTipShown(const QString &text) { return withoutIsolates(shownWithIsolates(text)); }

QString plainToolTip(const QString &text) {
    if (text.isEmpty()) return {};
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shownWithIsolates(text).toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace quaylet
