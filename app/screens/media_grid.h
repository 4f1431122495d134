#pragma once

#include "app/devices/media_library.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QListView>
#include <QSet>
#include <functional>
#include <optional>

class QTimer;

namespace quaylet {

class MediaModel;

// What the media grid asks of its owner.
struct MediaGridCallbacks {
    std::function<void(const MediaAsset &)> onToggleAsset;
    // The end of the list came into view: the next page, please.
    std::function<void()> onLoadMore;
    // Ctrl+A: every loaded item shown.
    std::function<void(QList<MediaAsset>)> onSelectVisible;
    // Thumbnails: asks for one (memoised by the owner), its bytes once they
    // are in (none while pending; an inner none when the item has none), and
    // forgets a request not sent yet when its tile left the view.
    std::function<void(const QString &id)> requestThumbnail;
    std::function<std::optional<std::optional<QByteArray>>(const QString &id)> thumbnail;
    std::function<void(const QString &id)> dropThumbnail;
};

// The library items of the send pane, as a grid of thumbnails or as a list:
// one view over one model with a painting delegate, no widget per item. While
// more pages exist its last entry is the loading footer; showing it asks for
// the next page. Arrows move, Space or Enter toggles the current item,
// Ctrl+A selects every loaded item.
class MediaGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int maxTileWidth = 128;
    static constexpr int tileGap = 12;
    static constexpr double tileAspect = 0.86; // width to height
    static constexpr int listRowHeight = 58;

    explicit MediaGrid(MediaGridCallbacks callbacks, QWidget *parent = nullptr);
    ~MediaGrid() override;

    // The items shown, whether more pages exist, the queued item ids and the
    // arrangement. The same items again change nothing; more items after the
    // same ones are appended.
    void setItems(const QList<MediaAsset> &items, bool moreMedia);
    void setQueued(const QSet<QString> &queuedIds);
    void setListMode(bool listMode);
    // A thumbnail answer came in; every earlier answer was forgotten.
    void thumbnailArrived(const QString &id);
    void thumbnailsCleared();

    bool listMode() const { return listMode_; }
    const QSet<QString> &queued() const { return queued_; }
    MediaModel *mediaModel() const { return model_; }
    QSize tileSize() const { return tileSize_; }
    // The decoded picture of a tile, once it is there.
    std::optional<QImage> tileImage(const QString &id) const;
    // Thumbnails this view asked for and still waits for.
    const QSet<QString> &pendingThumbnails() const { return pending_; }

    // Called by the painting delegate for a tile it draws.
    void tileShown(const QString &id);
    int spinnerPhase() const { return spinnerPhase_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutTiles();
    int layoutWidth() const;
    void scheduleViewCheck();
    void checkView();
    void decode(const QString &id, const QByteArray &bytes);
    QList<MediaAsset> loadedItems() const;

    MediaGridCallbacks callbacks_;
    MediaModel *model_;
    bool listMode_ = false;
    QSize tileSize_{maxTileWidth, int(maxTileWidth / tileAspect)};
    QSet<QString> queued_;
    QStringList toAsk_;            // painted without a picture, to ask for
    QSet<QString> pending_;        // asked, not in yet
    QSet<QString> decoding_;
    QSet<QString> noPicture_;      // answered without a thumbnail
    QCache<QString, QImage> images_;
    QTimer *viewCheck_;
    QTimer *spinner_;
    int spinnerPhase_ = 0;
    bool loadMoreAsked_ = false;
    int imagesGeneration_ = 0; // decodes begun before a change of the pictures are dropped
};

} // namespace quaylet
