// Scenes of sending: the send pane in each photo-access state, the grid and
// the list with a queue, and the transfer history with a row in every state.
#include "scenes.h"

#include "app/home/home_controllers.h"
#include "app/home/home_services_io.h"
#include "app/home/home_state.h"
#include "app/screens/screen_scope.h"
#include "app/screens/send_pane.h"
#include "app/screens/transfer_history.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "tests/support/idle_transfer_service.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace quaylet;
using gallery::SceneRegistrar;

namespace {

// A library of coloured pictures, every third a video.
class PaintedLibrary final : public MediaLibrary {
public:
    // Builds `count` assets with ids "p0", "p1", and so on; an index with i % 3 == 1 is a video,
    // so eight items give videos p1, p4 and p7 and images for the other five.
    explicit PaintedLibrary(int count) {
        for (int i = 0; i < count; ++i) {
            MediaAsset item;
            item.id = QStringLiteral("p%1").arg(i);
            item.kind = i % 3 == 1 ? MediaKind::video : MediaKind::image;
            // Each asset is 3607 seconds older than the one before it, counting back from 18:30 on
            // the fixed date, so p2 is 7214 seconds back, at 16:29:46; nothing depends on today's
            // date.
            item.created = QDateTime(QDate(2026, 6, 14), QTime(18, 30)).addSecs(-i * 3607);
            item.modified = item.created;
            item.width = 4032;
            item.height = 3024;
            // Videos last 12 s plus 7.3 s per index, so p1 runs 19,300 ms and p4 runs 41,200 ms;
            // images get 0.
            item.duration = std::chrono::milliseconds(item.kind == MediaKind::video ? 12'000 + i * 7'300 : 0);
            items.append(item);
        }
    }
    // Both access calls report granted, so the access state a scene shows comes only from the
    // fields it sets, not from the library.
    QCoro::Task<MediaAccess> access() override { co_return MediaAccess::granted; }
    QCoro::Task<MediaAccess> request() override { co_return MediaAccess::granted; }
    QCoro::Task<bool> hasAlbum() override { co_return true; }
    // The filter arguments are ignored: every item counts, videos included.
    QCoro::Task<qint64> count(bool, std::optional<MediaKind>) override { co_return items.size(); }
    // QList::mid slices the flat list, so page 1 of size 24 over 60 items returns p24 to p47, and
    // a page past the end comes back empty.
    QCoro::Task<QList<MediaAsset>> page(bool, std::optional<MediaKind>, qint64 page, qint64 size) override {
        co_return items.mid(page * size, size);
    }
    QCoro::Task<std::optional<QString>> localPath(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> displayName(QString) override { co_return std::nullopt; }
    // The number after the leading letter picks the colours. For "p7", n is 7, the gradient runs
    // from hue 329 to hue 29, and the circle sits at x 60 + 91 = 151. An id with no number after
    // its first letter parses as 0 and paints like p0.
    QCoro::Task<std::optional<QByteArray>> thumbnail(QString id) override {
        const int n = id.mid(1).toInt();
        // 220 by 165 keeps the 4:3 shape of the 4032 by 3024 assets.
        QImage image(220, 165, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 220, 165);
        sky.setColorAt(0, QColor::fromHsv((n * 47) % 360, 120, 235));
        sky.setColorAt(1, QColor::fromHsv((n * 47 + 60) % 360, 160, 150));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(255, 255, 255, 90));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(60 + (n * 13) % 100, 55), 26, 26);
        painter.setBrush(QColor(20, 40, 30, 120));
        painter.drawRect(0, 120, 220, 45);
        // Painting is ended before the image is read for encoding.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The thumbnail comes back as JPEG bytes at quality 85.
        image.save(&buffer, "JPEG", 85);
        co_return bytes;
    }
    QCoro::Task<void> openSettings() override { co_return; }

    // Public so that sendPaneScene can copy the same list into the state and index it when it
    // builds picked entries.
    QList<MediaAsset> items;
};

// Keeps the controllers of one scene alive as long as its widgets.
class Controllers : public QObject {
public:
    // The services point at this object's own clock_ and preferences_, so those pointers hold only
    // while the holder lives. The holder is a QObject child of home, so it goes away together with
    // home.
    Controllers(QWidget *home, std::shared_ptr<MediaLibrary> media) : QObject(home) {
        HomeServices services;
        services.transfer = std::make_shared<testsupport::IdleTransferService>();
        services.dialogs = std::make_shared<WidgetDialogs>(home);
        services.preferences = &preferences_;
        services.clock = &clock_;
        services.media = std::move(media);
        // Each holder has its own counter, giving "id-1", "id-2" and so on in the same order on
        // every run.
        services.newUuid = [n = 0]() mutable { return QStringLiteral("id-%1").arg(++n); };
        // The width is read from the ScreenScope at each call, so it follows the window size the
        // scene is drawn at.
        services.windowWidth = [home] { return ScreenScope::of(home).windowSize().width(); };
        controllers = detail::HomeControllers::make(std::move(services));
    }
    detail::HomeControllers controllers;

private:
    platform::FakeClock clock_;
    platform::MemoryPreferences preferences_;
};

// Widths above 720 count as wide, so a window exactly 720 wide gets the narrow layout and the 12
// px history margins.
bool wide(QWidget *home) { return ScreenScope::of(home).windowSize().width() > 720; }

// Leaving out `asset` gives an entry tied to no library item, as with report.pdf in the list
// scene.
PickedFile queued(const QString &id, const QString &name, qint64 size, std::optional<QString> asset = {}) {
    PickedFile entry;
    entry.id = id;
    entry.file.name = name;
    entry.file.size = size;
    entry.queued = true;
    entry.mediaAssetId = asset;
    return entry;
}

// A send pane filling `home`, with the state `set` gives it.
void sendPaneScene(QWidget *home, int items, const std::function<void(HomeFields &, const QList<MediaAsset> &)> &set) {
    // The same library feeds the controllers as their media service and gives `set` its items.
    auto library = std::make_shared<PaintedLibrary>(items);
    auto *holder = new Controllers(home, library);
    // Defaults are written first and `set` runs last inside the same update, so a scene can
    // replace any of them. For example, loadingScene turns mediaLoaded back to false.
    holder->controllers.state->update([&](HomeFields &f) {
        f.mediaLoaded = true;
        f.mediaAccess = MediaAccess::granted;
        f.assets = library->items;
        // These counts do not depend on how many assets were painted; the key with no kind holds
        // the total, 1000 + 234 = 1234.
        f.assetCounts = {{std::nullopt, 1234}, {MediaKind::image, 1000}, {MediaKind::video, 234}};
        f.hasAlbum = true;
        f.albumCount = 12;
        f.libraryLoading = false;
        set(f, library->items);
    });
    // Zero margins let the pane fill home edge to edge.
    auto *layout = new QVBoxLayout(home);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *pane = new SendPane(holder->controllers, wide(home), nullptr, home);
    layout->addWidget(pane);
    // refresh runs after the state is set, so the pane first draws the scene's state.
    pane->refresh();
}

void gridScene(QWidget *home) {
    // With 60 assets, picked entries refer to p0 (image), p1 (video, since 1 % 3 == 1) and p5
    // (image), which matches the file names given to them.
    sendPaneScene(home, 60, [](HomeFields &f, const QList<MediaAsset> &items) {
        f.moreMedia = true;
        f.picked = {queued("a", "photo-1.jpg", 3'400'000, items[0].id), queued("b", "video-2.mov", 48'000'000, items[1].id),
                    queued("c", "photo-3.jpg", 2'900'000, items[5].id)};
    });
}

void listScene(QWidget *home) {
    sendPaneScene(home, 30, [](HomeFields &f, const QList<MediaAsset> &items) {
        f.sendListMode = true;
        // items[2] is p2, an image; report.pdf is queued with size 0 and no asset.
        f.picked = {queued("a", "IMG_0001.HEIC", 2'100'000, items[2].id), queued("b", "report.pdf", 0)};
    });
}

void limitedScene(QWidget *home) {
    // The counts 8, 5 and 3 match the painted library, whose videos are p1, p4 and p7. The loop
    // reads items[i], so it must not run past the 8 assets asked for.
    sendPaneScene(home, 8, [](HomeFields &f, const QList<MediaAsset> &items) {
        f.mediaAccess = MediaAccess::limited;
        f.assetCounts = {{std::nullopt, 8}, {MediaKind::image, 5}, {MediaKind::video, 3}};
        f.hasAlbum = false;
        QList<PickedFile> picked;
        for (int i = 0; i < 8; ++i) picked.append(queued(QString::number(i), "x.jpg", 1'300'000'000, items[i].id));
        f.picked = picked;
    });
}

void accessScene(QWidget *home, MediaAccess access) {
    // Zero assets are painted, and only the access state changes from the defaults; the 1234
    // counts stay.
    sendPaneScene(home, 0, [access](HomeFields &f, const QList<MediaAsset> &) { f.mediaAccess = access; });
}

void emptyScene(QWidget *home) {
    // The filter is set to videos and no assets exist, so nothing matches and no more can load.
    sendPaneScene(home, 0, [](HomeFields &f, const QList<MediaAsset> &) {
        f.mediaFilter = MediaFilter::videos;
        f.moreMedia = false;
    });
}

void loadingScene(QWidget *home) {
    sendPaneScene(home, 0, [](HomeFields &f, const QList<MediaAsset> &) { f.mediaLoaded = false; });
}

// The title is passed as both of the first two TransferItem arguments; row() in the Transfers
// scenes puts an id in the first of them. The status is set after construction.
std::shared_ptr<TransferItem> historyRow(const QString &title, const QString &device, qint64 total, TransferStatus status,
                                         TransferItemOptions options = {}) {
    auto row = std::make_shared<TransferItem>(title, title, device, total, std::move(options));
    row->status = status;
    return row;
}

void historyScene(QWidget *home) {
    auto *layout = new QVBoxLayout(home);
    // Wide windows get 420 px side margins so the rows form a narrow middle column; narrow windows
    // get 12 px.
    layout->setContentsMargins(wide(home) ? 420 : 12, 16, wide(home) ? 420 : 12, 16);
    auto *scroll = new QScrollArea(home);
    // The page resizes with the scroll area, and the stretch after History keeps the rows at the
    // top of the page.
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *history = new History(page);
    column->addWidget(history);
    column->addStretch();
    scroll->setWidget(page);
    layout->addWidget(scroll);

    // A single peer is built here and passed with every row that takes {false, peer}.
    const QrPeer peer(QStringLiteral("d"), QStringLiteral("Office Mac"), QStringLiteral("macos"), QStringLiteral("10.0.0.2"),
                      QString(64, QLatin1Char('a')), {}, 42443, QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC));
    // 52,428,800 bytes is 50 MiB, and 0.42 of it is the 22,020,096 bytes (21 MiB) set below. The
    // current file stands at 9 of 40 MB, and its long name shows how the row cuts text.
    auto running = historyRow(QStringLiteral("3 files"), QStringLiteral("Office Mac"), 52'428'800, TransferStatus::transferring,
                              {false, peer});
    running->progress = 0.42;
    running->transferredBytes = 22'020'096;
    running->filesDone = 1;
    running->fileCount = 3;
    running->currentFileName = QStringLiteral("holiday-video-from-the-beach-in-portugal.mov");
    running->currentFileSent = 9'000'000;
    running->currentFileSize = 40'000'000;
    // 1024 of 4096 bytes matches the progress of 0.25.
    auto retrying = historyRow(QStringLiteral("notes.txt"), QStringLiteral("Kitchen laptop"), 4096, TransferStatus::transferring,
                               {false, peer});
    retrying->progress = 0.25;
    retrying->transferredBytes = 1024;
    retrying->fileCount = 1;
    retrying->retrying = true;
    // The 120 in these options matches reconfirmedCount below. The total is 0, with 131 of 250
    // items processed.
    TransferItemOptions sync{false, peer, true, 120};
    auto syncing = historyRow(QStringLiteral("Sync"), QStringLiteral("Office Mac"), 0, TransferStatus::transferring, sync);
    syncing->transferredBytes = 7'340'032;
    syncing->confirmedBytes = 734'003'200;
    syncing->syncProcessed = 131;
    syncing->syncTotal = 250;
    syncing->reconfirmedCount = 120;
    syncing->filesDone = 11;
    syncing->bytesPerSecond = 2'400'000;
    syncing->fileActive = true;
    syncing->currentFileName = QStringLiteral("IMG_4410.HEIC");
    syncing->currentFileSent = 1'200'000;
    syncing->currentFileSize = 3'100'000;
    auto queuedRow = historyRow(QStringLiteral("IMG_0001.JPG"), QStringLiteral("Office Mac"), 3'000'000, TransferStatus::queued,
                                {false, peer});
    // A single file with a long name that failed at 0.4.
    auto failed = historyRow(QStringLiteral("very-long-presentation-final-version-3.key"), QStringLiteral("Office Mac"), 80'000'000,
                             TransferStatus::failed, {false, peer});
    failed->progress = 0.4;
    failed->fileCount = 1;
    // 2 of 3 files are done, which matches the progress of about 0.67.
    auto failedBatch = historyRow(QStringLiteral("3 files"), QStringLiteral("Office Mac"), 12'500'000, TransferStatus::failed,
                                  {false, peer});
    failedBatch->progress = 0.67;
    failedBatch->filesDone = 2;
    failedBatch->fileCount = 3;
    auto complete = historyRow(QStringLiteral("Holiday"), QStringLiteral("Office Mac"), 13'107'200, TransferStatus::complete,
                               {false, peer});
    complete->filesDone = 3;
    complete->fileCount = 3;
    // These rows pass {true} and carry no peer.
    auto incoming = historyRow(QStringLiteral("scan.pdf"), QStringLiteral("Nearby device"), 2'097'152, TransferStatus::complete,
                               {true});
    auto cutIncoming = historyRow(QStringLiteral("IMG_2231.MOV"), QStringLiteral("Nearby device"), 90'000'000,
                                  TransferStatus::failed, {true});
    cutIncoming->progress = 0.3;
    cutIncoming->fileCount = 1;
    // Nine rows, shown in this order, cover each status the scene means to show.
    history->setItems({running, retrying, syncing, queuedRow, failed, failedBatch, complete, incoming, cutIncoming});
}

// With no rows there is no scroll area; the stretch keeps the empty History at the top.
void emptyHistoryScene(QWidget *home) {
    auto *layout = new QVBoxLayout(home);
    layout->setContentsMargins(wide(home) ? 420 : 12, 16, wide(home) ? 420 : 12, 16);
    auto *history = new History(home);
    layout->addWidget(history);
    layout->addStretch();
    history->setItems({});
}

// Each registrar adds its scene when static objects are built, in the order they are declared in
// this file. The order against scenes from other files follows C++ static initialisation order
// across translation units, which the language leaves unspecified.
const SceneRegistrar grid{"send-pane-grid", gridScene};
const SceneRegistrar list{"send-pane-list", listScene};
const SceneRegistrar limited{"send-pane-limited", limitedScene};
// The three access scenes share accessScene and differ only in the state each one passes.
const SceneRegistrar unknown{"send-pane-access-unknown", [](QWidget *home) { accessScene(home, MediaAccess::unknown); }};
const SceneRegistrar blocked{"send-pane-access-blocked", [](QWidget *home) { accessScene(home, MediaAccess::blocked); }};
const SceneRegistrar unsupported{"send-pane-unsupported", [](QWidget *home) { accessScene(home, MediaAccess::unsupported); }};
const SceneRegistrar empty{"send-pane-no-videos", emptyScene};
const SceneRegistrar loading{"send-pane-loading", loadingScene};
const SceneRegistrar rows{"history", historyScene};
const SceneRegistrar noRows{"history-empty", emptyHistoryScene};

} // namespace
