/*
 * Paints each row of the received-files model as a grid tile or a list row, and works out the
 * grid's tile size. paint picks one of four painters from listMode_ and the model's isFolder.
 * Those painters share small helpers for elided text, icon-font glyphs, the check badge, hover
 * shading and the keyboard focus ring. File tiles ask previews_ for an image and fall back to an
 * icon square. List rows are laid out left to right and then mirrored with QStyle::visualRect, so
 * a right-to-left window gets the same parts in reverse order.
 */
#include "app/screens/received_item_delegate.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/duration_badge.h"
#include "app/screens/file_types.h"
#include "app/screens/formatters.h"
#include "app/screens/icons.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/received_items_model.h"
#include "app/screens/received_previews.h"
#include "app/screens/theme.h"
#include "app/screens/theme_scheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

namespace quaylet {

namespace {

constexpr int tileGap = 6;
constexpr int badgeSize = 22;
constexpr int badgeInset = 6;
constexpr qreal previewRadius = 14;
// Fixed widths of the size and time columns in a file row; the name gets whatever is left.
constexpr int sizeColumn = 84;
constexpr int timeColumn = 132;
constexpr int checkColumn = 22;
// Below this the name would be cut to a letter or two beside the columns.
constexpr int minNameColumn = 160;
constexpr int rowPadding = 12;

using theme::rgb;
QColor grey() { return rgb(scheme::onSurfaceVariant); }
QColor lightBlue() { return rgb(scheme::primaryContainer); }
QColor blue() { return rgb(theme::brandBlue); }

// Returns a copy of the base font with only the pixel size and the weight changed.
QFont sized(const QFont &base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    return font;
}

// Draws a single line cut with "…" at the rect's width, so long text never spills into the next
// part.
void drawLine(QPainter &painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(align | Qt::TextSingleLine),
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

// Up to `maxLines` lines wrapped at words, the last one cut at the end. Each
// line of the name is in isolates of its own: it reads as written in every
// window.
void drawWrappedName(QPainter &painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                     int maxLines) {
    // QTextLayout breaks the text at the rect's width. Each line's slice comes from the layout's
    // start and length, and the last allowed line takes all the remaining text, elided.
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        const bool last = i == maxLines - 1;
        lines << (last ? metrics.elidedText(isolated(text.mid(line.textStart()).trimmed()), Qt::ElideRight, rect.width())
                       : isolated(text.mid(line.textStart(), line.textLength()).trimmed()));
    }
    layout.endLayout();
    const int height = int(lines.size()) * metrics.lineSpacing();
    // Centres the block of lines vertically: a 54-high rect with two lines of spacing 18 gives a
    // block 36 high starting 9 below the top.
    int y = rect.top() + (rect.height() - height) / 2;
    painter.setFont(font);
    painter.setPen(color);
    for (const QString &line : lines) {
        painter.drawText(QRect(rect.left(), y, rect.width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

void drawGlyph(QPainter &painter, const QRectF &rect, icons::Icon icon, int pixels, const QColor &color) {
    painter.setFont(icons::iconFont(pixels));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, icons::glyph(icon));
}

// A blue disc 22 across, centred on `center`, with a white check glyph of 16 pixels.
void drawCheckBadge(QPainter &painter, const QPointF &center) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue());
    painter.drawEllipse(center, badgeSize / 2.0, badgeSize / 2.0);
    drawGlyph(painter, QRectF(center.x() - badgeSize / 2.0, center.y() - badgeSize / 2.0, badgeSize, badgeSize),
              icons::Icon::check, 16, Qt::white);
}

void drawIconSquare(QPainter &painter, const QRectF &square, qreal radius, icons::Icon icon, int pixels) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(lightBlue());
    painter.drawRoundedRect(square, radius, radius);
    drawGlyph(painter, square, icon, pixels, blue());
}

// Only for keyboard users: after a click the current item shows no ring.
void drawFocusRing(QPainter &painter, const QStyleOptionViewItem &option, const QRectF &around, qreal radius) {
    // Needs all three: the item has focus, there is a widget, and hasKeyboardFocus reports
    // keyboard focus for it.
    if (!(option.state & QStyle::State_HasFocus) || !option.widget || !hasKeyboardFocus(option.widget)) return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rgb(scheme::primary), 2));
    // Drawn 1 pixel outside the shape with a radius 1 larger, so the ring follows the rounded
    // corners.
    painter.drawRoundedRect(around.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
}

void drawHover(QPainter &painter, const QStyleOptionViewItem &option, const QRectF &area, qreal radius) {
    if (!(option.state & QStyle::State_MouseOver)) return;
    painter.setPen(Qt::NoPen);
    // A translucent black overlay (alpha 14 of 255) darkens whatever is already painted beneath.
    painter.setBrush(QColor(0, 0, 0, 14));
    painter.drawRoundedRect(area, radius, radius);
}

const AppLocalizations &l10nOf(const QStyleOptionViewItem &option) { return AppLocalizations::of(option.widget); }

} // namespace

ReceivedItemDelegate::ReceivedItemDelegate(const ReceivedItemsModel &model, ReceivedPreviews &previews,
                                           QObject *parent)
    : QStyledItemDelegate(parent), model_(model), previews_(previews) {}

QString ReceivedItemDelegate::fileCountText(int count) {
    return QString::number(count) + QStringLiteral(" file") + (count == 1 ? QString() : QStringLiteral("s"));
}

// Columns are rounded up, so a tile never exceeds tileMaxWidth. Width 400: cell 140, columns 3,
// tile 400/3 - 12 = 121 wide and lround(121 / 0.82) = 148 high. A very narrow view still gets one
// column and at least 16 pixels.
QSize ReceivedItemDelegate::tileSize(int width) {
    // Each grid cell holds a tile and the gap after it.
    const int cell = tileMaxWidth + tileSpacing;
    const int columns = std::max(1, (width + cell - 1) / cell);
    const int tileWidth = std::max(16, width / columns - tileSpacing);
    return {tileWidth, int(std::lround(tileWidth / tileAspect))};
}

QSize ReceivedItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    // List rows span the full option width. Grid items all share tileSize_, which only changes
    // through setTileSize.
    if (listMode_) return {option.rect.width(), rowHeight};
    return tileSize_;
}

void ReceivedItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const int row = index.row();
    // A row outside the model paints nothing.
    if (row < 0 || row >= model_.rowCount()) return;
    // save and restore keep the render hint and layout direction set here from leaking to other
    // items.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Texts start where the rows' parts do.
    painter->setLayoutDirection(option.direction);
    if (listMode_) {
        if (model_.isFolder(row)) paintFolderRow(*painter, option, row);
        else paintFileRow(*painter, option, row);
    } else {
        if (model_.isFolder(row)) paintFolderTile(*painter, option, row);
        else paintFileTile(*painter, option, row);
    }
    painter->restore();
}

// The square on top and the two text lines under it; the square gives way
// when the tile is too short for all three.
struct TileParts {
    QRectF square;
    QRect name;
    QRect detail;
};

static TileParts tileParts(const QRect &tile, const QFont &nameFont, const QFont &detailFont) {
    const int nameHeight = QFontMetrics(nameFont).height();
    const int detailHeight = QFontMetrics(detailFont).height();
    const int side = std::max(16, std::min(tile.width(), tile.height() - tileGap - nameHeight - detailHeight));
    TileParts parts;
    parts.square = QRectF(tile.left(), tile.top(), side, side);
    // Both text lines are only as wide as the square, so the text lines up under it even when the
    // square shrinks.
    parts.name = QRect(tile.left(), tile.top() + side + tileGap, side, nameHeight);
    parts.detail = QRect(tile.left(), parts.name.bottom() + 1, side, detailHeight);
    return parts;
}

void ReceivedItemDelegate::paintFolderTile(QPainter &painter, const QStyleOptionViewItem &option, int row) const {
    const ReceivedFolder &folder = model_.folderAt(row);
    const QFont nameFont = sized(option.font, 12, true);
    const QFont detailFont = sized(option.font, 11, false);
    const TileParts parts = tileParts(option.rect, nameFont, detailFont);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(scheme::surfaceContainerHigh));
    painter.drawRoundedRect(parts.square, previewRadius, previewRadius);
    // The folder glyph scales with the square at 42% of its width.
    drawGlyph(painter, parts.square, icons::Icon::folder, int(parts.square.width() * 0.42), grey());
    drawHover(painter, option, parts.square, previewRadius);
    drawFocusRing(painter, option, parts.square, previewRadius);
    drawLine(painter, parts.name, isolated(folder.name), nameFont, rgb(scheme::onSurface));
    drawLine(painter, parts.detail, isolatedLeftToRight(fileCountText(folder.fileCount)), detailFont, grey());
}

void ReceivedItemDelegate::paintFileTile(QPainter &painter, const QStyleOptionViewItem &option, int row) const {
    const LocalFile &file = model_.fileAt(row);
    const QFont nameFont = sized(option.font, 12, true);
    const QFont detailFont = sized(option.font, 11, false);
    const TileParts parts = tileParts(option.rect, nameFont, detailFont);

    const ReceivedPreview *preview = previews_.preview(file);
    // Without a preview image, an icon square chosen from the file name takes the preview's place.
    if (preview) {
        QPainterPath clip;
        clip.addRoundedRect(parts.square, previewRadius, previewRadius);
        painter.save();
        // The clip rounds the image's corners to match the other tiles' squares.
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(parts.square, preview->image);
        painter.restore();
        // Only previews that carry a duration get the badge, placed 6 in from the square's
        // bottom-left corner.
        if (preview->duration) {
            DurationBadge::paintAt(painter, parts.square.bottomLeft() + QPointF(badgeInset, -badgeInset),
                                   std::chrono::duration_cast<std::chrono::microseconds>(*preview->duration), option.font);
        }
    } else {
        drawIconSquare(painter, parts.square, previewRadius, fileIcon(file.name), int(parts.square.width() * 0.36));
    }
    drawHover(painter, option, parts.square, previewRadius);
    if (model_.isSelected(row)) {
        // Centres the badge so that its edge sits 6 in from the square's top-right corner.
        drawCheckBadge(painter, parts.square.topRight() + QPointF(-badgeInset - badgeSize / 2.0, badgeInset + badgeSize / 2.0));
    }
    drawFocusRing(painter, option, parts.square, previewRadius);
    drawLine(painter, parts.name, isolated(file.name), nameFont, rgb(scheme::onSurface));
    drawLine(painter, parts.detail, isolatedLeftToRight(formatBytes(file.size)), detailFont, grey());
}

// A row's parts are laid out left to right, then mirrored for a
// right-to-left window: the icon at the start, the chevron or check at the end.
void ReceivedItemDelegate::paintFolderRow(QPainter &painter, const QStyleOptionViewItem &option, int row) const {
    const ReceivedFolder &folder = model_.folderAt(row);
    // Rows are inset 2 top and bottom, so the hover and selection fills of neighbouring rows leave
    // a gap between them.
    const QRect area = option.rect.adjusted(0, 2, 0, -2);
    const auto visual = [&option](const QRect &part) { return QStyle::visualRect(option.direction, option.rect, part); };
    const bool rightToLeft = option.direction == Qt::RightToLeft;
    drawHover(painter, option, area, 10);
    drawFocusRing(painter, option, area.adjusted(1, 1, -1, -1), 10);
    const QRect content = area.adjusted(rowPadding, 0, -rowPadding, 0);
    // A 34-square icon area, vertically centred at the content's start; 34 + 12 below is the
    // name's offset.
    drawGlyph(painter, visual(QRect(content.left(), content.center().y() - 17, 34, 34)), icons::Icon::folder, 26, grey());
    const QFont countFont = sized(option.font, 12, false);
    // The count column is as wide as its text plus 8, so it grows with larger counts.
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(fileCountText(folder.fileCount)) + 8;
    const QRect chevron(content.right() - 24, content.top(), 24, content.height());
    const QRect count(chevron.left() - countWidth, content.top(), countWidth, content.height());
    // The name runs from after the icon and its 12 gap (46 in all) to 8 before the count.
    const QRect name(content.left() + 34 + 12, content.top(), count.left() - content.left() - 46 - 8, content.height());
    drawLine(painter, visual(name), isolated(folder.name), sized(option.font, 14, true), rgb(scheme::onSurface));
    drawLine(painter, visual(count), isolatedLeftToRight(fileCountText(folder.fileCount)), countFont, grey(), Qt::AlignRight | Qt::AlignVCenter);
    // The chevron points toward the row's end, so it turns left in a right-to-left window.
    drawGlyph(painter, visual(chevron), rightToLeft ? icons::Icon::chevronLeft : icons::Icon::chevronRight, 22, grey());
}

void ReceivedItemDelegate::paintFileRow(QPainter &painter, const QStyleOptionViewItem &option, int row) const {
    const LocalFile &file = model_.fileAt(row);
    const bool selected = model_.isSelected(row);
    const QRect area = option.rect.adjusted(0, 2, 0, -2);
    // The selection fill goes down first, so hover and the focus ring are drawn over it.
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(lightBlue());
        painter.drawRoundedRect(area, 10, 10);
    }
    const auto visual = [&option](const QRect &part) { return QStyle::visualRect(option.direction, option.rect, part); };
    drawHover(painter, option, area, 10);
    drawFocusRing(painter, option, area.adjusted(1, 1, -1, -1), 10);
    const QRect content = area.adjusted(rowPadding, 0, -rowPadding, 0);
    drawIconSquare(painter, visual(QRect(content.left(), content.center().y() - 17, 34, 34)), 8, fileIcon(file.name), 20);
    // The +1 makes the check column end exactly at content.right().
    const QRect check(content.right() - checkColumn + 1, content.top(), checkColumn, content.height());
    const QRect time(check.left() - 8 - timeColumn, content.top(), timeColumn, content.height());
    const QRect size(time.left() - 8 - sizeColumn, content.top(), sizeColumn, content.height());
    const int nameLeft = content.left() + 34 + 12;
    const QFont nameFont = sized(option.font, 14, true);
    const QFont small = sized(option.font, 12, false);
    // Fixed English, read left to right in every window.
    const QString sizeText = isolatedLeftToRight(formatBytes(file.size));
    const QString timeText = formatTimestamp(file.modified, l10nOf(option));
    // The columns are kept only while the name keeps 160. For a 500-wide row at x 0: the check
    // starts at 466, time at 326, size at 234, and the name has 234 - 12 - 58 = 164, so the
    // columns stay. At 490 wide the name would have 154, so size and time move under the name.
    if (size.left() - 12 - nameLeft >= minNameColumn) {
        const QRect name(nameLeft, content.top(), size.left() - 12 - nameLeft, content.height());
        drawWrappedName(painter, visual(name), file.name, nameFont, rgb(scheme::onSurface), 2);
        drawLine(painter, visual(size), sizeText, small, grey(), Qt::AlignRight | Qt::AlignVCenter);
        drawLine(painter, visual(time), timeText, small, grey(), Qt::AlignRight | Qt::AlignVCenter);
    } else {
        // Too narrow for the size and time columns: they go under the name,
        // which keeps the width.
        const int nameHeight = QFontMetrics(nameFont).height();
        const int detailHeight = QFontMetrics(small).height();
        // Centres the name and detail lines together as one block in the row's height.
        const int top = content.top() + (content.height() - nameHeight - detailHeight) / 2;
        // The stacked name and detail use the space the size and time columns had, up to 8 before
        // the check column.
        const int width = check.left() - 8 - nameLeft;
        drawLine(painter, visual(QRect(nameLeft, top, width, nameHeight)), isolated(file.name), nameFont,
                 rgb(scheme::onSurface));
        drawLine(painter, visual(QRect(nameLeft, top + nameHeight, width, detailHeight)),
                 sizeText + QStringLiteral(" · ") + timeText, small, grey());
    }
    if (selected) {
        const QRect badge = visual(check);
        drawCheckBadge(painter, QPointF(badge.center().x() + 0.5, badge.center().y() + 0.5));
    }
}

} // namespace quaylet
