#pragma once

#include <QStyledItemDelegate>

namespace quaylet {

class ReceivedItemsModel;
class ReceivedPreviews;

// Paints the received-files browser's items: in the grid, folder tiles and
// file tiles (the preview, the check badge, name and size); in the list,
// folder rows with a chevron and file rows with size, time and check badge.
// Names are drawn as plain text, cut at the end.
class ReceivedItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int tileMaxWidth = 128;
    static constexpr int tileSpacing = 12;
    static constexpr double tileAspect = 0.82; // width to height
    static constexpr int rowHeight = 58;

    ReceivedItemDelegate(const ReceivedItemsModel &model, ReceivedPreviews &previews, QObject *parent = nullptr);

    void setListMode(bool listMode) { listMode_ = listMode; }
    bool listMode() const { return listMode_; }
    // The tile size in the grid for a view `width` wide: as many columns as
    // fit tiles of at most 128 with 12 between them.
    static QSize tileSize(int width);
    void setTileSize(QSize size) { tileSize_ = size; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // "1 file", "2 files".
    static QString fileCountText(int count);

private:
    void paintFolderTile(QPainter &painter, const QStyleOptionViewItem &option, int row) const;
    void paintFileTile(QPainter &painter, const QStyleOptionViewItem &option, int row) const;
    void paintFolderRow(QPainter &painter, const QStyleOptionViewItem &option, int row) const;
    void paintFileRow(QPainter &painter, const QStyleOptionViewItem &option, int row) const;

    const ReceivedItemsModel &model_;
    ReceivedPreviews &previews_;
    bool listMode_ = false;
    QSize tileSize_{tileMaxWidth, int(tileMaxWidth / tileAspect)};
};

} // namespace quaylet
