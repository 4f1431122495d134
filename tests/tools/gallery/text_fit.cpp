#include "text_fit.h"

#include "app/screens/clamped_text.h"
#include "app/screens/elided_label.h"
#include "app/screens/filter_chip_row.h"
#include "app/screens/middle_ellipsis.h"
#include "app/screens/send_pane.h"
#include "app/screens/wrapping_button.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

namespace gallery {

namespace {

// A pixel of slack for rounding between measuring and laying out.
constexpr int slack = 1;

QString describe(const QWidget *widget) {
    QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                  : widget->objectName();
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
            return up->objectName() + QLatin1Char('/') + name;
        }
    }
    return name;
}

// Whether a plain label's text overflows the room inside its frame and margin.
bool labelOverflows(const QLabel *label) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return false;
    // Rich text lays itself out in the label's width; only plain text is measured.
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        return false;
    }
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QFontMetrics metrics(label->font());
    const QRect needed = label->wordWrap()
                             ? metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, label->text())
                             : metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, label->text());
    // A line clipped by less than its descent still reads whole.
    return needed.width() > room.width() + slack || needed.height() > room.height() + metrics.descent();
}

// Whether a standard button's text and icon overflow the room its style
// gives them; a wrapping button's lines are measured one by one.
bool buttonOverflows(const QAbstractButton *button) {
    if (button->text().isEmpty()) return false;
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button) ||
        qobject_cast<const QToolButton *>(button)) {
        return button->width() + slack < button->sizeHint().width();
    }
    const auto *wrapping = qobject_cast<const quaylet::WrappingButton *>(button);
    const QStringList lines = wrapping ? wrapping->shownLines() : QStringList{button->text()};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = lines.join(QLatin1Char('\n'));
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QFontMetrics metrics(button->font());
    int needed = 0;
    for (const QString &line : lines) needed = std::max(needed, metrics.horizontalAdvance(line));
    if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    const int height = metrics.height() * int(lines.size());
    return needed > room.width() + slack || height > room.height() + metrics.descent();
}

// A chip reaching past an edge of its row where no arrow shows that more
// chips lie there and brings them into view.
bool chipCutWithoutArrow(const QRect &area, const QRect &viewport, const quaylet::FilterChipRow &row) {
    using Side = quaylet::FilterChipRow::Side;
    return (area.left() < viewport.left() - slack && !row.scrollArrow(Side::left)->isVisible()) ||
           (area.right() > viewport.right() + slack && !row.scrollArrow(Side::right)->isVisible());
}

// The text's widget reaches past a parent that clips it, in a direction the
// user cannot scroll to see the rest.
bool clippedByParent(const QWidget *widget) {
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    bool acrossScrolls = false;
    bool downScrolls = false;
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        const QRect box(up->mapTo(widget->window(), QPoint(0, 0)), up->size());
        if (const auto *scroll = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
            scroll && scroll->viewport() == up) {
            // The chip row scrolls across without a bar, showing an arrow at
            // each edge that hides chips.
            if (const auto *chips = qobject_cast<const quaylet::FilterChipRow *>(scroll); chips && !acrossScrolls) {
                if (chipCutWithoutArrow(area, box, *chips)) return true;
                acrossScrolls = true;
            }
            acrossScrolls = acrossScrolls || scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            downScrolls = downScrolls || scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        }
        if (!acrossScrolls && (area.left() < box.left() - slack || area.right() > box.right() + slack)) return true;
        if (!downScrolls && (area.top() < box.top() - slack || area.bottom() > box.bottom() + slack)) return true;
        if (up->isWindow()) break;
    }
    return false;
}

} // namespace

QList<CutText> cutTexts(QWidget *root) {
    QList<CutText> cut;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(widget->window()) || widget->width() <= 0) continue;
        QString text;
        bool cutHere = false;
        if (auto *elided = qobject_cast<quaylet::ElidedLabel *>(widget)) {
            text = elided->text();
            cutHere = elided->shownText() != text;
        } else if (qobject_cast<quaylet::MiddleEllipsisText *>(widget)) {
            continue; // a file title shortened in the middle to its room, by design
        } else if (auto *clamped = qobject_cast<quaylet::ClampedText *>(widget)) {
            text = clamped->text();
            cutHere = clamped->isCut();
        } else if (auto *pane = qobject_cast<quaylet::PaneButton *>(widget)) {
            text = pane->mainLine();
            cutHere = pane->shownMainLine() != text;
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            cutHere = labelOverflows(label);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                   button && (qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button) ||
                              qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))) {
            text = button->text();
            cutHere = buttonOverflows(button);
        }
        if (text.isEmpty()) continue;
        if (cutHere || clippedByParent(widget)) cut.append({describe(widget), widget->objectName(), text});
    }
    return cut;
}

} // namespace gallery
