/*
 * Turns transfer history items into a painted list. HistoryRowLook::of reduces each TransferItem
 * to the texts and flags its row shows. HistoryModel keeps one entry per item, matched by id, and
 * changes rows in place. HistoryDelegate measures and paints rows from those looks, using
 * geometryOf for where the mark, text and controls lie. HistoryList uses the same geometryOf to
 * turn clicks, keys, hovering and tooltips into Resume and remove calls, and grows to fit all its
 * rows instead of scrolling. History switches between an empty card and the list as items come and
 * go.
 */
#include "app/screens/transfer_history.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/bidi_isolates.h"
#include "app/screens/formatters.h"
#include "app/screens/icons.h"
#include "app/screens/keyboard_focus.h"
#include "app/screens/middle_ellipsis.h"
#include "app/screens/plain_tooltip.h"
#include "app/screens/theme.h"

#include <QAbstractListModel>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace quaylet {

// --- Texts -------------------------------------------------------------------

qint64 progressPercent(double progress) { return std::llround(progress * 100.0); }

// The texts of a row are fixed English: each reads left to right in every
// window, and the file and device names in them read as they were written.

QString transferRowTitle(const TransferItem &row) {
    // Three cases. A non-sync transfer of 3 files with 1 done gives "1/3 files". A sync
    // (hideFileTotal) transfer gives "title · device". Everything else gives the title alone.
    const bool transferring = row.status == TransferStatus::transferring;
    if (!row.hideFileTotal && transferring && row.fileCount > 1) {
        return isolatedLeftToRight(QStringLiteral("%1/%2 files").arg(row.filesDone).arg(row.fileCount));
    }
    if (row.hideFileTotal && transferring) {
        return isolatedLeftToRight(isolated(row.title) + QStringLiteral(" \u00B7 ") + isolated(row.deviceName));
    }
    return isolated(row.title);
}

// A failure at progress 0.42 with 1 of 3 files done reads "Failed at 42% · 1/3 files · device"; a
// single file leaves the count part out.
QString transferMessage(const TransferItem &row) {
    const QString dot = QStringLiteral(" \u00B7 ");
    QString part;
    if (row.hideFileTotal) {
        part = QStringLiteral("%1 files transferred").arg(row.filesDone);
    } else if (row.fileCount >= 2) {
        part = QStringLiteral("%1/%2 files").arg(row.filesDone).arg(row.fileCount);
    }
    if (row.status == TransferStatus::failed) {
        QString text = QStringLiteral("Failed at %1%").arg(progressPercent(row.progress));
        if (!part.isEmpty()) text += dot + part;
        return isolatedLeftToRight(text + dot + isolated(row.deviceName));
    }
    QString text =
        (row.incoming ? QStringLiteral("Received from ") : QStringLiteral("Sent to ")) + isolated(row.deviceName) + dot;
    if (!part.isEmpty()) text += part + dot;
    // Sync rows have no known total, so they show the bytes moved so far instead.
    return isolatedLeftToRight(text + formatBytes(row.hideFileTotal ? row.transferredBytes : row.totalBytes));
}

QString syncProgressStatus(const TransferItem &row) {
    const QString sizes = formatBytes(row.currentFileSent) + QStringLiteral(" / ") + formatBytes(row.currentFileSize);
    const QString dot = QStringLiteral(" \u00B7 ");
    // Checked in order: a file being sent, then a file being resumed (named "Checking file" until
    // its name is known), then re-verification, then the session summary.
    if (row.fileActive && !row.currentFileName.isEmpty()) return isolatedLeftToRight(isolated(row.currentFileName) + dot + sizes);
    if (row.resuming) {
        const QString name = row.currentFileName.isEmpty() ? QStringLiteral("Checking file") : isolated(row.currentFileName);
        return isolatedLeftToRight(name + dot + sizes);
    }
    // While earlier files are still being re-checked, e.g. 3 of 10, that count is the status.
    if (row.reconfirmedCount < row.filesPreviouslySynced) {
        return isolatedLeftToRight(
            QStringLiteral("%1 of %2 saved files verified").arg(row.reconfirmedCount).arg(row.filesPreviouslySynced));
    }
    return isolatedLeftToRight(
        QStringLiteral("%1 this session \u00B7 %2 before").arg(row.filesDone).arg(row.filesPreviouslySynced));
}

QString syncProgressFileCount(const TransferItem &row) {
    return isolatedLeftToRight(QStringLiteral("%1 / %2 files").arg(row.syncProcessed).arg(row.syncTotal));
}

QString syncTransferredSizeLabel(const TransferItem &row, const AppLocalizations &l10n) {
    // Includes bytes confirmed from earlier sessions, so the size does not restart at zero on each
    // session.
    return l10n.syncTransferred(formatBytes(row.confirmedBytes + row.transferredBytes));
}

QList<TransferProgressLine> transferProgressLines(const TransferItem &row) {
    QList<TransferProgressLine> lines;
    lines.append({row.progress, isolatedLeftToRight(formatBytes(row.transferredBytes) + QStringLiteral(" / ") +
                                                    formatBytes(row.totalBytes))});
    // A second bar for the current file appears only for multi-file sends whose current file has a
    // nonzero size.
    if (row.fileCount >= 2 && row.currentFileSize >= 1) {
        QString label = formatBytes(row.currentFileSent) + QStringLiteral(" / ") + formatBytes(row.currentFileSize);
        if (!row.currentFileName.isEmpty()) label += QStringLiteral(" \u00B7 ") + isolated(row.currentFileName);
        lines.append({row.fileProgress(), isolatedLeftToRight(label)});
    }
    return lines;
}

HistoryRowLook HistoryRowLook::of(const TransferItem &row, const AppLocalizations &l10n) {
    HistoryRowLook look;
    look.status = row.status;
    look.sync = row.hideFileTotal;
    look.title = transferRowTitle(row);
    look.retrying = row.retrying;
    const bool transferring = row.status == TransferStatus::transferring;
    // Only the fields for the row's case are filled; the others stay empty, and paint, height and
    // hit testing branch on the same status and sync flags.
    if (!transferring) {
        look.message = transferMessage(row);
    } else if (look.sync) {
        look.syncSize = syncTransferredSizeLabel(row, l10n);
        look.syncCount = syncProgressFileCount(row);
        look.syncSpeed = isolatedLeftToRight(row.transferSpeedLabel());
        look.syncStatus = syncProgressStatus(row);
    } else {
        look.lines = transferProgressLines(row);
        // Clamped at 0 before the unsigned cast, because a negative progress rounds to a negative
        // percent.
        look.percent = l10n.progressPercent(quint64(std::max<qint64>(0, progressPercent(row.progress))));
    }
    // Only the sender can send again: an incoming row is only removed.
    look.canResume = row.status == TransferStatus::failed && !row.incoming;
    // Queued and transferring rows get neither control, so geometryOf reserves no room for them.
    look.canRemove = row.status == TransferStatus::failed || row.status == TransferStatus::complete;
    return look;
}

// --- Drawing -----------------------------------------------------------------

namespace {

constexpr QRgb titleInk = 0xFF101A2F;
constexpr QRgb messageInk = 0xFF6B7487;
constexpr QRgb labelInk = 0xFF8A93A6;
constexpr QRgb statusInk = 0xFFA0A8B8;
constexpr QRgb barTrack = 0xFFE6EBF5;
constexpr QRgb divider = 0xFFEEF1F6;
constexpr QRgb hoverWash = 0x14326BFF;

constexpr int padX = 16;
constexpr int padY = 12;
constexpr int markSize = 26;
constexpr int markGap = 12;
constexpr int controlGap = 8;
constexpr int controlHeight = 30;
constexpr int closeBox = 30;

const QFont &titleFont() {
    static const QFont font = theme::pixelFont(14, QFont::Bold);
    return font;
}
const QFont &messageFont() {
    static const QFont font = theme::pixelFont(12);
    return font;
}
// One font per size and weight, built on first use; the key 11 px × 1000 + weight keeps them
// apart, e.g. 11 px at weight 400 gives 11400.
const QFont &smallFont(int pixels, int weight = QFont::Normal) {
    static QHash<int, QFont> fonts;
    const int key = pixels * 1000 + weight;
    auto it = fonts.find(key);
    if (it == fonts.end()) it = fonts.insert(key, theme::pixelFont(pixels, weight));
    return *it;
}
const QFont &percentFont() {
    static const QFont font = theme::pixelFont(13, QFont::DemiBold);
    return font;
}
const QFont &resumeFont() {
    static const QFont font = theme::pixelFont(13, QFont::DemiBold);
    return font;
}

// Rounded up so stacked lines never overlap when heights are summed in whole pixels.
int lineHeight(const QFont &font) { return int(std::ceil(QFontMetricsF(font).height())); }

QString retryNote() { return isolatedLeftToRight(QStringLiteral("Trying again\u2026")); }

void drawElided(QPainter &painter, const QRect &rect, const QFont &font, QRgb ink, const QString &text,
                Qt::Alignment align = Qt::AlignLeft) {
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(ink));
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

struct Mark {
    icons::Icon icon;
    QRgb ink;
    QRgb fill;
};

// Queued and transferring rows share one mark; only failed and complete rows have their own.
Mark markFor(TransferStatus status) {
    switch (status) {
    case TransferStatus::failed: return {icons::Icon::error, 0xFFC0392B, 0xFFFDECEC};
    case TransferStatus::complete: return {icons::Icon::check, 0xFF159C6C, 0xFFE4F9F0};
    case TransferStatus::queued:
    case TransferStatus::transferring: break;
    }
    return {icons::Icon::fileUpload, theme::brandBlue, 0xFFEAF0FF};
}

// The label's advance plus 20 px, which centred text splits as 10 px on each side.
int resumeWidth(const QString &label) {
    return int(std::ceil(QFontMetricsF(resumeFont()).horizontalAdvance(label))) + 20;
}

} // namespace

// Mirrors paint step for step: a 5 px bar, 4 px and a label line when labelled, 5 px between
// lines. Two labelled lines with 14 px labels give (5+4+14) + 5 + (5+4+14) = 51, and a retry note
// adds 5 + 14.
int TransferProgress::height(const HistoryRowLook &look) {
    int h = 0;
    for (qsizetype i = 0; i < look.lines.size(); ++i) {
        if (i > 0) h += 5;
        h += 5;
        if (!look.lines[i].label.isEmpty()) h += 4 + lineHeight(smallFont(11));
    }
    if (look.retrying) h += 5 + lineHeight(smallFont(11));
    return h;
}

void TransferProgress::paint(QPainter &painter, const QRect &rect, const HistoryRowLook &look) {
    int y = rect.top();
    const int labelHeight = lineHeight(smallFont(11));
    for (qsizetype i = 0; i < look.lines.size(); ++i) {
        if (i > 0) y += 5;
        const TransferProgressLine &line = look.lines[i];
        const QRectF track(rect.left(), y, rect.width(), 5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(barTrack));
        painter.drawRoundedRect(track, 3, 3);
        // Non-finite progress counts as 0, and the value is held to 0–1 so the bar never spills
        // past its track.
        const double fraction = std::clamp(std::isfinite(line.progress) ? line.progress : 0.0, 0.0, 1.0);
        if (fraction > 0) {
            // Never narrower than its rounded ends, never past the track; it
            // grows from the line's start, the right in a right-to-left window.
            const double width = std::min(track.width(), std::max(5.0, track.width() * fraction));
            const double left = painter.layoutDirection() == Qt::RightToLeft ? track.right() - width : track.left();
            painter.setBrush(QColor::fromRgba(theme::brandBlue));
            painter.drawRoundedRect(QRectF(left, track.top(), width, 5), 3, 3);
        }
        y += 5;
        if (!line.label.isEmpty()) {
            y += 4;
            drawElided(painter, QRect(rect.left(), y, rect.width(), labelHeight), smallFont(11), labelInk, line.label);
            y += labelHeight;
        }
    }
    if (look.retrying) {
        y += 5;
        drawElided(painter, QRect(rect.left(), y, rect.width(), labelHeight), smallFont(11), labelInk, retryNote());
    }
}

// Must match paint: size line, 6 px, count-and-speed line, 4 px, status line, and 3 px plus a note
// when retrying.
int SyncProgress::height(const HistoryRowLook &look) {
    int h = lineHeight(smallFont(12, QFont::Bold)) + 6 + lineHeight(smallFont(11, QFont::Bold)) + 4 +
            lineHeight(smallFont(10));
    if (look.retrying) h += 3 + lineHeight(smallFont(10));
    return h;
}

void SyncProgress::paint(QPainter &painter, const QRect &rect, const HistoryRowLook &look) {
    int y = rect.top();
    const int sizeHeight = lineHeight(smallFont(12, QFont::Bold));
    drawElided(painter, QRect(rect.left(), y, rect.width(), sizeHeight), smallFont(12, QFont::Bold), titleInk,
               look.syncSize);
    y += sizeHeight + 6;
    const int rowHeight = lineHeight(smallFont(11, QFont::Bold));
    // The speed gets its own width but at most half the row; the count takes the rest less a 10 px
    // gap.
    const int speedWidth =
        std::min(rect.width() / 2, int(std::ceil(QFontMetricsF(smallFont(11)).horizontalAdvance(look.syncSpeed))));
    // The count at the start, the speed at the end of the line.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    // Both rects are laid out left to right and mirrored by visualRect, so in a right-to-left
    // window the count sits at the right and the speed at the left.
    drawElided(painter, QStyle::visualRect(direction, rect, QRect(rect.left(), y, rect.width() - speedWidth - 10, rowHeight)),
               smallFont(11, QFont::Bold), titleInk, look.syncCount);
    drawElided(painter, QStyle::visualRect(direction, rect, QRect(rect.right() - speedWidth + 1, y, speedWidth, rowHeight)),
               smallFont(11), labelInk, look.syncSpeed, Qt::AlignRight);
    y += rowHeight + 4;
    const int statusHeight = lineHeight(smallFont(10));
    drawElided(painter, QRect(rect.left(), y, rect.width(), statusHeight), smallFont(10), statusInk, look.syncStatus);
    y += statusHeight;
    if (look.retrying) {
        y += 3;
        drawElided(painter, QRect(rect.left(), y, rect.width(), statusHeight), smallFont(10), labelInk, retryNote());
    }
}

// --- Model -------------------------------------------------------------------

class HistoryModel : public QAbstractListModel {
public:
    // The item is kept for the callbacks; the cached look is what painting, measuring and change
    // detection compare.
    struct Entry {
        std::shared_ptr<TransferItem> item;
        HistoryRowLook look;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= rows_.size()) return {};
        const HistoryRowLook &look = rows_[index.row()].look;
        // Both display and accessible text give the title with the message, or with the percent
        // while transferring, passed through withoutIsolates.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            return withoutIsolates(look.title + QStringLiteral(", ") + (look.message.isEmpty() ? look.percent : look.message));
        }
        return {};
    }

    const Entry &entry(int row) const { return rows_.at(row); }

    // The rows of `items` in their order, changing only what differs: rows
    // that went are removed, new ones inserted, and a row whose look changed
    // is reported alone. Answers the rows whose height may have changed.
    QList<int> update(const TransferHistory &items, const AppLocalizations &l10n) {
        // First pass: rows whose id no longer appears are removed, back to front so the indexes
        // still to visit stay valid.
        QSet<QString> wanted;
        for (const auto &item : items) wanted.insert(item->id);
        for (int i = int(rows_.size()) - 1; i >= 0; --i) {
            if (wanted.contains(rows_[i].item->id)) continue;
            beginRemoveRows({}, i, i);
            rows_.removeAt(i);
            endRemoveRows();
        }
        QList<int> resized;
        // Second pass, in the items' order. At each position the row either already has this id
        // and is updated, has it further down and the model is reset, or lacks it and the item is
        // inserted.
        for (int i = 0; i < items.size(); ++i) {
            const auto &item = items[i];
            HistoryRowLook look = HistoryRowLook::of(*item, l10n);
            if (i < rows_.size() && rows_[i].item->id == item->id) {
                Entry &row = rows_[i];
                row.item = item;
                // An equal look emits nothing, so unchanged rows are not repainted.
                if (row.look == look) continue;
                // A change in status, line count or retrying marks the row for re-measuring; any
                // other change only repaints it.
                const bool sameShape = row.look.status == look.status && row.look.lines.size() == look.lines.size() &&
                                       row.look.retrying == look.retrying;
                row.look = std::move(look);
                if (!sameShape) resized.append(i);
                emit dataChanged(index(i), index(i));
                continue;
            }
            // After the first pass every remaining row is wanted, so an id found further down
            // means the order changed. Rows [A, B] against items [B, A] find B later at position 0
            // and reset.
            const auto later = std::find_if(rows_.begin() + i, rows_.end(),
                                            [&item](const Entry &row) { return row.item->id == item->id; });
            if (later != rows_.end()) {
                // Out of order (not how the history changes): start over.
                beginResetModel();
                rows_.clear();
                for (const auto &each : items) rows_.append({each, HistoryRowLook::of(*each, l10n)});
                endResetModel();
                // An empty answer is enough here because a reset makes the view lay out every row
                // again.
                return {};
            }
            // Rows [A] against items [N, A] insert N at 0, after which A matches at position 1.
            beginInsertRows({}, i, i);
            rows_.insert(i, Entry{item, std::move(look)});
            endInsertRows();
        }
        return resized;
    }

private:
    QList<Entry> rows_;
};

namespace {

// Where the parts of one row lie.
struct RowGeometry {
    QRect mark;
    QRect text;
    QRect percent;
    QRect resume;
    QRect close;
};

// Laid out left to right, then mirrored for a right-to-left window: the mark
// at the start, the controls at the end.
RowGeometry geometryOf(const QRect &rect, const HistoryRowLook &look, const QString &resumeLabel,
                       Qt::LayoutDirection direction) {
    RowGeometry g;
    // The mark is centred on the title line. With an 18 px title its top is 12 − 4 + (18 − 26 + 8)
    // / 2 = 8 px down, so its centre at 8 + 13 = 21 matches the title's centre at 12 + 9.
    g.mark = QRect(rect.left() + padX, rect.top() + padY - 4 + (lineHeight(titleFont()) - markSize + 8) / 2, markSize,
                   markSize);
    // The +1 is needed because QRect::right() is left + width − 1; this is the first pixel of the
    // right padding.
    int right = rect.right() - padX + 1;
    const int middle = rect.center().y();
    // Controls are placed from the right edge inward: close, then Resume, then percent, each
    // centred on the row's middle, with 2 px between close and Resume.
    if (look.canRemove) {
        g.close = QRect(right - closeBox, middle - closeBox / 2, closeBox, closeBox);
        right = g.close.left() - 2;
    }
    if (look.canResume) {
        const int width = resumeWidth(resumeLabel);
        g.resume = QRect(right - width, middle - controlHeight / 2, width, controlHeight);
        right = g.resume.left() - 2;
    }
    if (!look.percent.isEmpty()) {
        const int width = int(std::ceil(QFontMetricsF(percentFont()).horizontalAdvance(look.percent)));
        g.percent = QRect(right - width, middle - controlHeight / 2, width, controlHeight);
        right = g.percent.left();
    }
    const int textLeft = g.mark.right() + 1 + markGap;
    // The gap before the controls is kept only if a control took room; with none, the text runs up
    // to the right padding.
    const int textRight = right == rect.right() - padX + 1 ? right : right - controlGap;
    g.text = QRect(textLeft, rect.top() + padY, std::max(0, textRight - textLeft), rect.height() - 2 * padY);
    // Null rects are skipped so that absent controls stay null, which paint and controlRect rely
    // on.
    for (QRect *part : {&g.mark, &g.text, &g.percent, &g.resume, &g.close}) {
        if (!part->isNull()) *part = QStyle::visualRect(direction, rect, *part);
    }
    return g;
}

// A complete row with an 18 px title and 15 px message is 12 + 18 + 3 + 15 + 12 = 60, above the 12
// × 2 + 26 = 50 floor set by the mark.
int rowHeight(const HistoryRowLook &look) {
    int h = padY + lineHeight(titleFont());
    if (look.status == TransferStatus::transferring) {
        h += 7 + (look.sync ? SyncProgress::height(look) : TransferProgress::height(look));
    } else {
        h += 3 + lineHeight(messageFont());
    }
    return std::max(h + padY, padY * 2 + markSize);
}

class HistoryDelegate : public QStyledItemDelegate {
public:
    HistoryDelegate(HistoryList *list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override {
        // Width follows the viewport, so rows always fill the list; resizeEvent re-asks these
        // hints when it changes.
        return {list_->viewport()->width(), rowHeight(list_->historyModel()->entry(index.row()).look)};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const HistoryRowLook &look = list_->historyModel()->entry(index.row()).look;
        const QString resume = AppLocalizations::of(list_).actionResume();
        const RowGeometry g = geometryOf(option.rect, look, resume, list_->layoutDirection());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Texts and bars start where the row's geometry does.
        painter->setLayoutDirection(list_->layoutDirection());
        // The divider is drawn at the top of every row but the first, so none sits above the list.
        if (index.row() > 0) {
            painter->setPen(QColor::fromRgba(divider));
            painter->drawLine(option.rect.left() + padX, option.rect.top(), option.rect.right() - padX, option.rect.top());
        }
        // The list takes focus only by Tab, so this ring appears only for keyboard use.
        if (list_->hasFocus() && index == list_->currentIndex()) {
            painter->setPen(QPen(QColor::fromRgba(theme::brandBlue), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(4, 3, -4, -3), 12, 12);
        }

        const Mark mark = markFor(look.status);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(mark.fill));
        painter->drawEllipse(g.mark);
        painter->setFont(icons::iconFont(15));
        painter->setPen(QColor::fromRgba(mark.ink));
        painter->drawText(g.mark, Qt::AlignCenter, icons::glyph(mark.icon));

        const int titleHeight = lineHeight(titleFont());
        const QRect titleRect(g.text.left(), g.text.top(), g.text.width(), titleHeight);
        const QFontMetricsF titleMetrics(titleFont());
        painter->setFont(titleFont());
        painter->setPen(QColor::fromRgba(titleInk));
        // middleEllipsis cuts the title in its middle, keeping both the start and the end of a
        // file name visible.
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          middleEllipsis(look.title, titleRect.width(),
                                         [&titleMetrics](const QString &t) { return titleMetrics.horizontalAdvance(t); }));
        if (look.status == TransferStatus::transferring) {
            // Starts 7 px below the title and runs to the text area's bottom, the same 7 px
            // rowHeight adds.
            const QRect block(g.text.left(), titleRect.bottom() + 1 + 7, g.text.width(),
                              g.text.bottom() - titleRect.bottom() - 7);
            if (look.sync) {
                SyncProgress::paint(*painter, block, look);
            } else {
                TransferProgress::paint(*painter, block, look);
            }
        } else {
            // The 3 px gap here matches the one rowHeight adds for the message line.
            drawElided(*painter, QRect(g.text.left(), titleRect.bottom() + 1 + 3, g.text.width(), lineHeight(messageFont())),
                       messageFont(), messageInk, look.message);
        }

        // Reads the hover state that mouseMoveEvent keeps; it matches only the control under the
        // pointer in this row.
        const auto hovered = [&](HistoryList::Control control) {
            return list_->hoveredRow() == index.row() && list_->hoveredControl() == control;
        };
        if (!g.percent.isNull()) {
            painter->setFont(percentFont());
            painter->setPen(QColor::fromRgba(titleInk));
            painter->drawText(g.percent, Qt::AlignRight | Qt::AlignVCenter, look.percent);
        }
        if (!g.resume.isNull()) {
            if (hovered(HistoryList::Control::resume)) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor::fromRgba(hoverWash));
                painter->drawRoundedRect(g.resume, 15, 15);
            }
            painter->setFont(resumeFont());
            painter->setPen(QColor::fromRgba(theme::brandBlue));
            painter->drawText(g.resume, Qt::AlignCenter, resume);
        }
        if (!g.close.isNull()) {
            if (hovered(HistoryList::Control::remove)) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(QColor::fromRgba(0x14101A2F));
                painter->drawEllipse(g.close);
            }
            painter->setFont(icons::iconFont(16));
            painter->setPen(QColor::fromRgba(labelInk));
            painter->drawText(g.close, Qt::AlignCenter, icons::glyph(icons::Icon::close));
        }
        painter->restore();
    }

    // Lets the list ask the view to re-measure one row after its look changed shape.
    void rowHeightChanged(const QModelIndex &index) { emit sizeHintChanged(index); }

private:
    HistoryList *list_;
};

} // namespace

// --- The list ----------------------------------------------------------------

HistoryList::HistoryList(QWidget *parent) : QListView(parent), model_(new HistoryModel(this)) {
    setObjectName(QStringLiteral("historyList"));
    setModel(model_);
    setItemDelegate(new HistoryDelegate(this));
    // Scroll bars are off and the height is fixed from all rows, so every row is always shown and
    // the surrounding layout does any scrolling.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Nothing is selected, but the current index still moves with the keys and carries the focus
    // ring.
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setUniformItemSizes(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus by keyboard only: a click on Resume or remove leaves no focus
    // frame behind on whatever row takes the place of the one clicked.
    setFocusPolicy(Qt::TabFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Added, removed or reset rows change the total height; rows that only changed shape come
    // through rowsReshaped.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &HistoryList::fitHeight);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &HistoryList::fitHeight);
    connect(model_, &QAbstractItemModel::modelReset, this, &HistoryList::fitHeight);
}

// The sum of every row's height with no spacing, which is exactly what the view lays out.
int HistoryList::contentHeight() const {
    int h = 0;
    for (int i = 0; i < model_->rowCount(); ++i) h += rowHeight(model_->entry(i).look);
    return h;
}

QSize HistoryList::sizeHint() const { return {320, contentHeight()}; }
QSize HistoryList::minimumSizeHint() const { return {0, contentHeight()}; }

void HistoryList::fitHeight() {
    setFixedHeight(contentHeight());
    updateGeometry();
}

void HistoryList::rowsReshaped(const QList<int> &rows) {
    // The delegate is the HistoryDelegate the constructor installs.
    auto *delegate = static_cast<HistoryDelegate *>(itemDelegate());
    for (int row : rows) delegate->rowHeightChanged(model_->index(row));
    // Refitting happens only when some row may have changed height.
    if (!rows.isEmpty()) fitHeight();
}

HistoryList::Control HistoryList::controlAt(const QModelIndex &index, const QPoint &point) const {
    if (!index.isValid()) return Control::none;
    if (controlRect(index, Control::remove).contains(point)) return Control::remove;
    if (controlRect(index, Control::resume).contains(point)) return Control::resume;
    return Control::none;
}

QRect HistoryList::controlRect(const QModelIndex &index, Control control) const {
    if (!index.isValid()) return {};
    // Geometry is recomputed from the row's current visual rect with the same function paint uses,
    // so hit areas match the drawn controls.
    const RowGeometry g =
        geometryOf(visualRect(index), model_->entry(index.row()).look, AppLocalizations::of(this).actionResume(),
                   layoutDirection());
    switch (control) {
    case Control::resume: return g.resume;
    case Control::remove: return g.close;
    case Control::none: break;
    }
    return {};
}

void HistoryList::activate(const QModelIndex &index, Control control) {
    if (!index.isValid()) return;
    const HistoryModel::Entry &entry = model_->entry(index.row());
    const auto item = entry.item;
    // The look's flags are checked too, so Enter on a queued row or Delete on a transferring one
    // does nothing, and an unset callback is skipped.
    if (control == Control::resume && entry.look.canResume && onResume) {
        // Recorded before the callback so that followResumed can check, after the next setItems,
        // whether the row went away.
        resumedId_ = item->id;
        onResume(item);
    }
    if (control == Control::remove && entry.look.canRemove && onRemove) onRemove(item);
}

void HistoryList::followResumed() {
    if (resumedId_.isEmpty()) return;
    // Cleared as it is read, so one resume is followed at most once.
    const QString id = std::exchange(resumedId_, QString());
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->entry(row).item->id == id) return; // resuming asked for files first: the row stays
    }
    // The send went again as a new row at the top: the keyboard follows it
    // rather than landing on whichever row moved up into the old place.
    if (model_->rowCount() > 0) setCurrentIndex(model_->index(0));
}

void HistoryList::keyPressEvent(QKeyEvent *event) {
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // An invalid current index, as in an empty list, makes activate return at once.
    case Qt::Key_Space: return activate(current, Control::resume);
    case Qt::Key_Delete:
    case Qt::Key_Backspace: return activate(current, Control::remove);
    default: break;
    }
    QListView::keyPressEvent(event);
}

void HistoryList::mouseReleaseEvent(QMouseEvent *event) {
    // The index is taken before the base handler runs, from the release position.
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    // Activation happens on release of the left button only, and only over a control of that row.
    if (event->button() == Qt::LeftButton) activate(index, controlAt(index, event->position().toPoint()));
}

void HistoryList::mouseMoveEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const Control control = controlAt(index, event->position().toPoint());
    // A row counts as hovered only over one of its controls, so hovering elsewhere repaints
    // nothing.
    const int row = control == Control::none ? -1 : index.row();
    if (row != hoveredRow_ || control != hoveredControl_) {
        // Only the old and new hovered rows are repainted, and only when the hover changes.
        if (hoveredRow_ >= 0) update(model_->index(hoveredRow_));
        hoveredRow_ = row;
        hoveredControl_ = control;
        if (row >= 0) update(index);
        viewport()->setCursor(control == Control::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    QListView::mouseMoveEvent(event);
}

void HistoryList::leaveEvent(QEvent *event) {
    if (hoveredRow_ >= 0) update(model_->index(hoveredRow_));
    hoveredRow_ = -1;
    hoveredControl_ = Control::none;
    QListView::leaveEvent(event);
}

// Every tooltip event is handled here and returns true, so the view's own model-based tooltip
// never shows. Tooltips are bound to the remove button's rect or the row's rect, and Qt hides them
// once the pointer leaves that rect.
bool HistoryList::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (const QString tip = toolTipAt(index, help->pos()); !tip.isEmpty()) {
            const bool remove = controlAt(index, help->pos()) == Control::remove;
            QToolTip::showText(help->globalPos(), tip, viewport(),
                               remove ? controlRect(index, Control::remove) : visualRect(index));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

QString HistoryList::toolTipAt(const QModelIndex &index, const QPoint &point) const {
    // Over the remove button the tip is the localized action name, not the row's texts.
    if (controlAt(index, point) == Control::remove) return AppLocalizations::of(this).removeFromList();
    // Titles and summaries hold file and device names from peers.
    return plainToolTip(cutTextsAt(index, point));
}

QString HistoryList::cutTextsAt(const QModelIndex &index, const QPoint &point) const {
    if (!index.isValid()) return {};
    const HistoryRowLook &look = model_->entry(index.row()).look;
    const QRect text =
        geometryOf(visualRect(index), look, AppLocalizations::of(this).actionResume(), layoutDirection()).text;
    if (!text.contains(point)) return {};
    // The message counts only for rows that show it; transferring rows show progress instead.
    const bool message = look.status != TransferStatus::transferring && !look.message.isEmpty();
    const bool cut = QFontMetricsF(titleFont()).horizontalAdvance(look.title) > text.width() ||
                     (message && QFontMetricsF(messageFont()).horizontalAdvance(look.message) > text.width());
    // A tip appears only when the title or message is wider than the text area, i.e. drawn cut;
    // fully visible texts give no tip.
    if (!cut) return {};
    return message ? look.title + QLatin1Char('\n') + look.message : look.title;
}

void HistoryList::resizeEvent(QResizeEvent *event) {
    // Rows take their width from the viewport, so a new width needs their size hints asked again.
    QListView::resizeEvent(event);
    // Rows fill the width: their size hints follow it.
    scheduleDelayedItemsLayout();
}

// --- The card ----------------------------------------------------------------

History::History(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("history"));
    // Two pages: the empty card and the list; the layout shows one at a time.
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);

    empty_ = new QWidget(this);
    empty_->setObjectName(QStringLiteral("historyEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(24, 28, 24, 28);
    emptyColumn->setSpacing(10);
    emptyColumn->addWidget(icons::iconLabel(icons::Icon::history, 36, QColor::fromRgba(statusInk), empty_), 0,
                           Qt::AlignHCenter);
    emptyText_ = new QLabel(empty_);
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setWordWrap(true);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setStyleSheet(QStringLiteral("color: #6B7487; font-size: 13px;"));
    emptyColumn->addWidget(emptyText_);

    list_ = new HistoryList(this);
    pages_->addWidget(empty_);
    pages_->addWidget(list_);
    pages_->setCurrentWidget(empty_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    focusHome_ = new FocusHome(this, 20);
}

void History::setItems(const TransferHistory &items) {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    // Set on every update so the empty text follows the current localization.
    emptyText_->setText(l10n.transfersEmpty());
    // The model is updated first, then rows that changed shape are re-measured. followResumed then
    // runs on the new rows, and the page switch comes last.
    list_->rowsReshaped(list_->historyModel()->update(items, l10n));
    list_->followResumed();
    // The list page is shown whenever there is at least one item.
    QWidget *page = items.isEmpty() ? empty_ : static_cast<QWidget *>(list_);
    if (pages_->currentWidget() != page) {
        // The last row removed by keyboard: the card keeps the focus.
        if (page == empty_) focusHome_->release(list_);
        pages_->setCurrentWidget(page);
        updateGeometry();
    }
}

void History::setOnResume(std::function<void(std::shared_ptr<TransferItem>)> onResume) {
    list_->onResume = std::move(onResume);
}

void History::setOnRemove(std::function<void(std::shared_ptr<TransferItem>)> onRemove) {
    list_->onRemove = std::move(onRemove);
}

bool History::showsEmptyCard() const { return pages_->currentWidget() == empty_; }

// The list and its viewport are transparent, so this white rounded card is the background behind
// every row.
void History::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()), 20, 20);
}

} // namespace quaylet
