/*
 * Draws the current entry's text cut with an ellipsis to the width of the style's edit field, less
 * the icon's room, instead of letting it clip. shownText applies the same cut without painting, so
 * the text it returns is the text the box draws.
 */
#include "app/screens/eliding_combo_box.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace quaylet {

QRect ElidingComboBox::textRoom(const QStyleOptionComboBox &option) const {
    // The edit field's rectangle comes from the current style, so the room follows the style's
    // frame and arrow sizes.
    QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style draws the icon inside the same field, before the text.
    if (!option.currentIcon.isNull()) room.setWidth(room.width() - option.iconSize.width() - 4);
    return room;
}

QString ElidingComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // std::max keeps the width at zero or more: a 10-pixel field with a 16-pixel icon would give a
    // negative width.
    return fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, textRoom(option).width()));
}

void ElidingComboBox::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The frame and arrow are drawn first from the unchanged option; only the label gets the
    // shortened text.
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, textRoom(option).width()));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace quaylet
