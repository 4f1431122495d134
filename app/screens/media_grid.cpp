/*
 * Shows the send pane's media items in one QListView over a flat model, painted by a delegate as
 * thumbnail tiles or two-line rows, with an optional loading footer as the last row. Painting a
 * tile with no picture queues its id in toAsk_, and a zero-interval single-shot timer then runs
 * checkView. That check drops pending requests whose tiles left the viewport, asks the owner about
 * the queued ids and decodes returned bytes on a worker thread. Decoded images go into a cache
 * keyed by id, and a generation counter discards decodes begun before the pictures or tile size
 * changed.
 */
#include "app/screens/media_grid.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/duration_badge.h"
#include "app/screens/formatters.h"
#include "app/screens/icons.h"
#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace quaylet {

namespace {

// ARGB colours for the placeholder tile, the two row text lines and the ring of an unqueued row.
constexpr QRgb placeholderFill = 0xFFEAF0FF;
constexpr QRgb placeholderInk = 0xFF9DB3F2;
constexpr QRgb titleInk = 0xFF101A2F;
constexpr QRgb detailInk = 0xFF6B7487;
constexpr QRgb ringInk = 0xFFB4BCCB;
// Corner radius of tiles, also used for the focus frame drawn around the current cell in both
// modes.
constexpr int tileRadius = 14;
constexpr int spinnerSize = 22;
// Cache budget in kilobytes; each decoded image costs its byte size divided by 1024, at least 1.
constexpr qint64 imageCacheKilobytes = 48 * 1024;

// The thumbnail scaled to cover `size`, cut to it at the centre. On a worker.
QImage decodeCover(const QByteArray &bytes, QSize size) {
    QImage image;
    // Unreadable bytes or an empty size give a null image, which the finished handler in decode
    // records as no picture.
    if (!image.loadFromData(bytes) || image.isNull() || size.isEmpty()) return {};
    // Cover scaling, then a centred crop: 400x300 bytes into a 128x149 tile scale to 198x149, so
    // the crop starts at x = (198 - 128) / 2 = 35.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                     size.height());
    // Converted here on the worker, so the GUI thread only draws it.
    return scaled.copy(crop).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void paintSpinner(QPainter &painter, const QRect &cell, int phase) {
    const QRectF box(cell.center().x() - spinnerSize / 2.0 + 0.5, cell.center().y() - spinnerSize / 2.0 + 0.5,
                     spinnerSize - 3, spinnerSize - 3);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(theme::brandBlue), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree and negative runs clockwise: each of the 12 phases
    // turns the 270-degree arc another 30 degrees, so phase 3 starts it at -90 degrees.
    painter.drawArc(box, -phase * 30 * 16, 270 * 16);
    painter.restore();
}

} // namespace

// --- Model -------------------------------------------------------------------

class MediaModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // One row per item plus one for the footer while more pages exist; a valid parent has no
    // children in this flat list.
    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : int(items_.size()) + (footer_ ? 1 : 0);
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || isFooter(index.row())) return {};
        // Only the id is exposed, for display and accessibility; the delegate reads the asset
        // through item() instead.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return items_.at(index.row()).id;
        return {};
    }

    // The footer is the row just past the last item.
    bool isFooter(int row) const { return footer_ && row == items_.size(); }
    bool hasFooter() const { return footer_; }
    const MediaAsset &item(int row) const { return items_.at(row); }
    const QList<MediaAsset> &items() const { return items_; }
    // -1 for an id not in the list, which callers treat as having no cell.
    int rowOf(const QString &id) const { return rows_.value(id, -1); }

    // What setItems did: nothing, rows or the footer added or removed at the end, or a full reset.
    enum class Change { none, extended, replaced };

    Change setItems(const QList<MediaAsset> &items, bool footer) {
        // Same shared QList data, same length and same footer: nothing to tell the view. An equal
        // list built separately has other data and falls through to the id comparison.
        if (items.constData() == items_.constData() && items.size() == items_.size() && footer == footer_) {
            return Change::none;
        }
        const qsizetype old = items_.size();
        // The new list extends the old one when it is at least as long and starts with the old ids
        // in order: old a,b and new a,b,c extend; new b,a,c does not.
        const bool extends = items.size() >= old &&
                             std::equal(items_.cbegin(), items_.cend(), items.cbegin(),
                                        [](const MediaAsset &a, const MediaAsset &b) { return a.id == b.id; });
        // Anything else resets the model and rebuilds the row index from row 0; labels_ keeps its
        // entries, keyed by id.
        if (!extends) {
            beginResetModel();
            items_ = items;
            footer_ = footer;
            reindex(0);
            endResetModel();
            return Change::replaced;
        }
        const bool footerChanges = footer != footer_;
        const bool grows = items.size() > old;
        // Appended items are announced as rows old to new size minus 1, which pushes the footer
        // row down after them.
        if (items.size() > old) {
            beginInsertRows({}, int(old), int(items.size() - 1));
            items_ = items;
            // Only the new rows need indexing; the earlier ids keep their rows.
            reindex(old);
            endInsertRows();
        } else {
            items_ = items; // the same ids: keep the shared copy
        }
        // The footer row is items_.size() after any insertion, so it is added or removed there as
        // a single row.
        if (footer != footer_) {
            const int row = int(items_.size());
            if (footer) {
                beginInsertRows({}, row, row);
                footer_ = true;
                endInsertRows();
            } else {
                beginRemoveRows({}, row, row);
                footer_ = false;
                endRemoveRows();
            }
        }
        // Growing or a footer change counts as extended; the same ids with the same footer report
        // none even though the list was taken.
        return grows || footerChanges ? Change::extended : Change::none;
    }

    // The two text lines of a list row, made once per item.
    const std::pair<QString, QString> &labels(int row, const AppLocalizations &l10n) {
        const MediaAsset &asset = items_.at(row);
        auto it = labels_.find(asset.id);
        // Labels are made on first paint of an id and never evicted here, so a row's text is
        // formatted once, even across resets.
        if (it == labels_.end()) it = labels_.insert(asset.id, {mediaTakenLabel(asset, l10n), mediaDetailLabel(asset, l10n)});
        return *it;
    }

private:
    void reindex(qsizetype from) {
        // Reindexing from row 0 clears first so ids of a replaced list do not linger; a repeated
        // id maps to its later row.
        if (from == 0) rows_.clear();
        for (qsizetype i = from; i < items_.size(); ++i) rows_.insert(items_[i].id, int(i));
    }

    QList<MediaAsset> items_;
    QHash<QString, int> rows_;
    QHash<QString, std::pair<QString, QString>> labels_;
    bool footer_ = false;
};

// --- Delegate ----------------------------------------------------------------

namespace {

// Paints every cell from the grid's state rather than from model data: mode, tile size, cached
// images, queued ids and spinner phase all come from the view.
class MediaDelegate : public QStyledItemDelegate {
public:
    explicit MediaDelegate(MediaGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // List rows span the viewport width at a fixed height; tiles use the size layoutTiles last
        // computed.
        if (grid_->listMode()) return {grid_->viewport()->width(), MediaGrid::listRowHeight};
        return grid_->tileSize();
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        MediaModel *model = grid_->mediaModel();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The footer cell draws only the spinner at the grid's current phase.
        if (model->isFooter(index.row())) {
            paintSpinner(*painter, option.rect, spinnerPhase());
        } else if (grid_->listMode()) {
            paintRow(*painter, option.rect, index.row());
        } else {
            paintTile(*painter, option.rect, model->item(index.row()));
        }
        // Selection is off, so keyboard focus shows as this blue rounded frame on the current
        // non-footer cell while the view has focus.
        if (grid_->hasFocus() && index == grid_->currentIndex() && !model->isFooter(index.row())) {
            painter->setPen(QPen(QColor::fromRgba(theme::brandBlue), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), tileRadius, tileRadius);
        }
        painter->restore();
    }

    int spinnerPhase() const { return grid_->spinnerPhase(); }

private:
    void paintTile(QPainter &painter, const QRect &rect, const MediaAsset &item) const {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect), tileRadius, tileRadius);
        // Reports the tile as painted so a missing picture is asked for on the next view check;
        // tileShown ignores ids cached, pictureless, decoding or pending.
        grid_->tileShown(item.id);
        if (const std::optional<QImage> image = grid_->tileImage(item.id)) {
            painter.save();
            painter.setClipPath(clip);
            // Drawn scaled into the tile rect and clipped to its rounded corners.
            painter.drawImage(QRectF(rect), *image);
            painter.restore();
        } else {
            painter.fillPath(clip, QColor::fromRgba(placeholderFill));
            painter.setFont(icons::iconFont(32));
            painter.setPen(QColor::fromRgba(placeholderInk));
            painter.drawText(rect, Qt::AlignCenter, icons::glyph(icons::Icon::image));
        }
        if (item.kind == MediaKind::video) {
            // The duration badge sits 6 pixels in from the bottom-left corner; rect.bottom() + 1
            // is the first row below the tile, since QRect's bottom is inclusive.
            DurationBadge::paintAt(painter, QPointF(rect.left() + 6, rect.bottom() + 1 - 6), item.duration, grid_->font());
        }
        if (grid_->queued().contains(item.id)) {
            // Queued tiles get a 22-pixel check badge near the top-right corner.
            const QRect badge(rect.right() - 5 - 22, rect.top() + 6, 22, 22);
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(QColor::fromRgba(theme::brandBlue));
            painter.drawEllipse(badge);
            painter.setFont(icons::iconFont(16));
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, icons::glyph(icons::Icon::check));
        }
    }

    void paintRow(QPainter &painter, const QRect &rect, int row) const {
        MediaModel *model = grid_->mediaModel();
        const MediaAsset &item = model->item(row);
        // A 42-pixel icon square 4 pixels from the left edge, around the row's vertical centre.
        const QRect square(rect.left() + 4, rect.center().y() - 20, 42, 42);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(placeholderFill));
        painter.drawRoundedRect(square, 10, 10);
        painter.setFont(icons::iconFont(22));
        painter.setPen(QColor::fromRgba(theme::brandBlue));
        painter.drawText(square, Qt::AlignCenter,
                         icons::glyph(item.kind == MediaKind::video ? icons::Icon::movie : icons::Icon::image));

        // The queue mark at the right end: a filled check circle when queued, otherwise an empty
        // ring inset 3 pixels.
        const QRect mark(rect.right() - 4 - 24, rect.center().y() - 12, 24, 24);
        if (grid_->queued().contains(item.id)) {
            painter.setFont(icons::iconFont(24));
            painter.setPen(QColor::fromRgba(theme::brandBlue));
            painter.drawText(mark, Qt::AlignCenter, icons::glyph(icons::Icon::checkCircle));
        } else {
            painter.setPen(QPen(QColor::fromRgba(ringInk), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(mark).adjusted(3, 3, -3, -3));
        }

        const auto &[taken, detail] = model->labels(row, AppLocalizations::of(grid_));
        const int left = square.right() + 13;
        // Text runs from 13 pixels after the icon square to 12 before the mark, never negative: in
        // a 300-pixel row at x 0 that is x 58 with 271 - 12 - 58 = 201 pixels.
        const int width = std::max(0, mark.left() - 12 - left);
        QFont takenFont = grid_->font();
        takenFont.setPixelSize(14);
        takenFont.setWeight(QFont::DemiBold);
        QFont detailFont = grid_->font();
        detailFont.setPixelSize(12);
        const int takenHeight = QFontMetrics(takenFont).height();
        const int detailHeight = QFontMetrics(detailFont).height();
        // Both lines plus a 2-pixel gap are centred on the row; each is elided at its right end to
        // that width.
        const int top = rect.center().y() - (takenHeight + 2 + detailHeight) / 2;
        painter.setFont(takenFont);
        painter.setPen(QColor::fromRgba(titleInk));
        painter.drawText(QRect(left, top, width, takenHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(takenFont).elidedText(taken, Qt::ElideRight, width));
        painter.setFont(detailFont);
        painter.setPen(QColor::fromRgba(detailInk));
        painter.drawText(QRect(left, top + takenHeight + 2, width, detailHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(detailFont).elidedText(detail, Qt::ElideRight, width));
    }

    MediaGrid *grid_;
};

} // namespace

// --- View --------------------------------------------------------------------

MediaGrid::MediaGrid(MediaGridCallbacks callbacks, QWidget *parent)
    : QListView(parent), callbacks_(std::move(callbacks)), model_(new MediaModel(this)),
      viewCheck_(new QTimer(this)), spinner_(new QTimer(this)) {
    setObjectName(QStringLiteral("mediaGrid"));
    setModel(model_);
    setItemDelegate(new MediaDelegate(this));
    // Every cell has the same size, tile or row, so the view need not measure each one.
    setUniformItemSizes(true);
    // Clicks and keys toggle membership through the owner instead of selecting in the view.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    images_.setMaxCost(imageCacheKilobytes);

    // The check runs once on the next event-loop turn, however many scrolls, resizes and paints
    // ask for it in between.
    viewCheck_->setSingleShot(true);
    viewCheck_->setInterval(0);
    connect(viewCheck_, &QTimer::timeout, this, &MediaGrid::checkView);
    spinner_->setInterval(80);
    // Advances one of the 12 phases every 80 ms and repaints only the footer cell.
    connect(spinner_, &QTimer::timeout, this, [this] {
        spinnerPhase_ = (spinnerPhase_ + 1) % 12;
        if (model_->hasFooter()) update(model_->index(model_->rowCount() - 1));
    });
    // A click on an item toggles it through the owner; clicks on the footer do nothing.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && !model_->isFooter(index.row()) && callbacks_.onToggleAsset) {
            callbacks_.onToggleAsset(model_->item(index.row()));
        }
    });
    // QListView starts in ListMode, so setListMode(false) passes its early return and applies the
    // tile layout.
    setListMode(false);
}

MediaGrid::~MediaGrid() = default;

void MediaGrid::setItems(const QList<MediaAsset> &items, bool moreMedia) {
    const MediaModel::Change change = model_->setItems(items, moreMedia);
    // Nothing changed: pending requests and the load-more flag stay as they are.
    if (change == MediaModel::Change::none) return;
    if (change == MediaModel::Change::replaced) {
        // A new list: what was asked for the old one's tiles is not wanted now.
        for (const QString &id : std::as_const(pending_)) {
            if (callbacks_.dropThumbnail) callbacks_.dropThumbnail(id);
        }
        pending_.clear();
    }
    // Each new item list allows one more load request once the footer is seen again.
    loadMoreAsked_ = false;
    scheduleViewCheck();
}

void MediaGrid::setQueued(const QSet<QString> &queuedIds) {
    // Repaints the whole viewport only when the set differs, since any visible cell's badge may
    // have changed.
    if (queuedIds == queued_) return;
    queued_ = queuedIds;
    viewport()->update();
}

void MediaGrid::setListMode(bool listMode) {
    // Returns early only when the flag and the view mode both already match.
    if (listMode == listMode_ && viewMode() == (listMode ? ListMode : IconMode)) return;
    listMode_ = listMode;
    if (listMode) {
        setViewMode(ListMode);
        setFlow(TopToBottom);
        setWrapping(false);
        // Clearing the grid size lets rows take the delegate's full-width hint.
        setGridSize({});
        setSpacing(0);
    } else {
        setViewMode(IconMode);
        setFlow(LeftToRight);
        setWrapping(true);
        // Static movement keeps tiles from being dragged; Adjust lays them out again on resize.
        setMovement(Static);
        setResizeMode(Adjust);
        setSpacing(0);
    }
    layoutTiles();
    scheduleViewCheck();
}

// The width the list wraps its cells in, worked out as the list itself does:
// with the scroll bar shown as needed, the bar's room (and, where the style
// draws the frame around the contents only, the frame's) stays free whether
// or not the bar shows yet.
int MediaGrid::layoutWidth() const {
    int room = maximumViewportSize().width();
    const QScrollBar *bar = verticalScrollBar();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
        !style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar)) {
        int frame = 0;
        if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)) {
            QStyleOption option;
            option.initFrom(this);
            frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option) * 2;
        }
        // With a 600-pixel viewport room and a 15-pixel bar this leaves 585, so the column count
        // stays the same whether or not the bar appears.
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar) + frame;
    }
    return room;
}

void MediaGrid::layoutTiles() {
    if (listMode_) {
        // List rows need no computed size; a delayed layout picks up the delegate's hint at the
        // new width.
        scheduleDelayedItemsLayout();
        return;
    }
    const int available = std::max(1, layoutWidth());
    // Columns round up so a tile never exceeds maxTileWidth: 585 pixels over 140 per tile gives
    // ceil(4.18) = 5 columns.
    const int columns = std::max(1, int(std::ceil(double(available) / double(maxTileWidth + tileGap))));
    // The list starts a new row where a cell would reach its edge exactly.
    const int cell = std::max(tileGap + 1, (available - 1) / columns);
    // Continuing, (585 - 1) / 5 = 116-pixel cells hold tiles min(128, 104) = 104 wide and
    // lround(104 / 0.86) = 121 tall; the gap stays in the cell around the tile.
    const int width = std::min(maxTileWidth, cell - tileGap);
    const QSize tile(width, int(std::lround(width / tileAspect)));
    // A new tile size invalidates images decoded for the old pixel size; bumping the generation
    // drops decodes still running.
    if (tile != tileSize_) {
        tileSize_ = tile;
        images_.clear(); // decoded for the old size
        decoding_.clear();
        ++imagesGeneration_;
    }
    // The grid cell is the tile plus the gap below it: 116x133 in the example.
    setGridSize(QSize(cell, tile.height() + tileGap));
}

void MediaGrid::resizeEvent(QResizeEvent *event) {
    QListView::resizeEvent(event);
    // After the base class, so the new viewport width is used.
    layoutTiles();
    scheduleViewCheck();
}

void MediaGrid::showEvent(QShowEvent *event) {
    QListView::showEvent(event);
    scheduleViewCheck();
}

void MediaGrid::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    scheduleViewCheck();
}

void MediaGrid::paintEvent(QPaintEvent *event) {
    QListView::paintEvent(event);
    // Tiles painted just now asked for their thumbnails; they go out together.
    if (!toAsk_.isEmpty()) scheduleViewCheck();
}

void MediaGrid::keyPressEvent(QKeyEvent *event) {
    // Select-all hands every loaded item to the owner instead of selecting in the view.
    if (event->matches(QKeySequence::SelectAll)) {
        if (callbacks_.onSelectVisible) callbacks_.onSelectVisible(loadedItems());
        return;
    }
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && !model_->isFooter(current.row()) && callbacks_.onToggleAsset) {
            callbacks_.onToggleAsset(model_->item(current.row()));
        }
        return;
    }
    QListView::keyPressEvent(event);
    // When no cell is current yet, the first Down or Right moves to row 0 instead of doing
    // nothing.
    if (!currentIndex().isValid() && model_->rowCount() > 0 &&
        (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right)) {
        setCurrentIndex(model_->index(0));
    }
}

QList<MediaAsset> MediaGrid::loadedItems() const { return model_->items(); }

std::optional<QImage> MediaGrid::tileImage(const QString &id) const {
    // Returns a copy of the cached image; QImage shares its pixel data implicitly, so no pixels
    // are copied.
    if (const QImage *image = images_.object(id)) return *image;
    return std::nullopt;
}

void MediaGrid::tileShown(const QString &id) {
    // Each id is queued only when nothing is cached, known, decoding or pending for it.
    if (images_.contains(id) || noPicture_.contains(id) || decoding_.contains(id) || pending_.contains(id)) return;
    toAsk_.append(id);
}

void MediaGrid::thumbnailArrived(const QString &id) {
    // Answers for ids not pending, such as ones dropped or cleared since, are ignored.
    if (!pending_.remove(id)) return;
    const auto answer = callbacks_.thumbnail ? callbacks_.thumbnail(id) : std::nullopt;
    // No answer at all after an arrival counts the same as an answer without a thumbnail.
    if (!answer || !*answer) {
        noPicture_.insert(id);
        return;
    }
    decode(id, **answer);
}

void MediaGrid::thumbnailsCleared() {
    // The library was read anew: its pictures may have changed too.
    pending_.clear();
    noPicture_.clear();
    images_.clear();
    decoding_.clear();
    // Decodes still running belong to the old pictures and are dropped when they finish.
    ++imagesGeneration_;
    viewport()->update();
}

void MediaGrid::decode(const QString &id, const QByteArray &bytes) {
    decoding_.insert(id);
    // Decodes at device pixels: a 104x121 tile on a 2x screen is cut to 208x242.
    const QSize size = tileSize_ * devicePixelRatioF();
    auto *watcher = new QFutureWatcher<QImage>(this);
    // Captured so the handler can tell whether the tile size or the pictures changed since this
    // decode began.
    const int generation = imagesGeneration_;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, id, generation] {
        // deleteLater, because the watcher is still emitting this signal.
        watcher->deleteLater();
        // A stale result is discarded; its id already left decoding_ when the generation changed,
        // so it can be asked for again.
        if (generation != imagesGeneration_) return;
        decoding_.remove(id);
        QImage image = watcher->result();
        if (image.isNull()) {
            noPicture_.insert(id);
            return;
        }
        // Marks the image as device pixels so it is drawn at logical tile size.
        image.setDevicePixelRatio(devicePixelRatioF());
        // A 208x242 ARGB32 image is 201,344 bytes, so it costs 196.
        const qint64 cost = std::max<qint64>(1, image.sizeInBytes() / 1024);
        images_.insert(id, new QImage(std::move(image)), cost);
        const int row = model_->rowOf(id);
        // Repaints just that cell, if the id is still in the list.
        if (row >= 0) update(model_->index(row));
    });
    // The bytes and size are copied into the task, which runs decodeCover on the global thread
    // pool.
    watcher->setFuture(QtConcurrent::run(decodeCover, bytes, size));
}

void MediaGrid::scheduleViewCheck() {
    if (!viewCheck_->isActive()) viewCheck_->start();
}

void MediaGrid::checkView() {
    const QRect shown = viewport()->rect();
    // Thumbnails asked for tiles that scrolled away before they went out are
    // not wanted any more.
    for (auto it = pending_.begin(); it != pending_.end();) {
        // An id no longer in the list has row -1 and is dropped as well.
        const int row = model_->rowOf(*it);
        if (row >= 0 && visualRect(model_->index(row)).intersects(shown)) {
            ++it;
            continue;
        }
        if (callbacks_.dropThumbnail) callbacks_.dropThumbnail(*it);
        it = pending_.erase(it);
    }
    // Takes the whole queue, so tiles painted during the callbacks start a fresh one.
    const QStringList ask = std::exchange(toAsk_, {});
    for (const QString &id : ask) {
        const int row = model_->rowOf(id);
        // Skips ids gone from the list, already pending or scrolled out of view since they were
        // painted.
        if (row < 0 || pending_.contains(id) || !visualRect(model_->index(row)).intersects(shown)) continue;
        const auto answer = callbacks_.thumbnail ? callbacks_.thumbnail(id) : std::nullopt;
        // An immediate answer is decoded or marked as having no picture; no answer means the owner
        // is asked, and thumbnailArrived follows.
        if (answer) {
            if (*answer) {
                decode(id, **answer);
            } else {
                noPicture_.insert(id);
            }
            continue;
        }
        pending_.insert(id);
        if (callbacks_.requestThumbnail) callbacks_.requestThumbnail(id);
    }

    // The footer counts as shown only while the widget is visible and its cell meets the viewport.
    const bool footerShown = model_->hasFooter() && isVisible() &&
                             visualRect(model_->index(model_->rowCount() - 1)).intersects(shown);
    const ScreenScope *scope = ScreenScope::maybeOf(this);
    // With reduced motion the spinner stops and stays at its current phase.
    const bool animate = footerShown && !(scope && scope->reduceMotion());
    if (animate && !spinner_->isActive()) spinner_->start();
    if (!animate) spinner_->stop();
    if (footerShown && !loadMoreAsked_ && callbacks_.onLoadMore) {
        // Once per new list of items: the next page brings the next check.
        loadMoreAsked_ = true;
        callbacks_.onLoadMore();
    }
}

} // namespace quaylet
