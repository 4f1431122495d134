// The send pane over a photo library of 20,000 items (offscreen, 1280 x 820):
// the longest single event the window handles while all pages load, while the
// grid scrolls to the end a step at a time, and while 5,000 loaded items are
// selected at once. Prints its figures; asserts nothing.
//   media_grid [items]
#include "app/home/home_controllers.h"
#include "app/home/home_services_io.h"
#include "app/home/home_state.h"
#include "app/home/photo_selection_controller.h"
#include "app/screens/media_grid.h"
#include "app/screens/screen_scope.h"
#include "app/screens/send_pane.h"
#include "app/screens/theme.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "tests/support/idle_transfer_service.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <cstdio>

using namespace quaylet;

namespace {

// Times every event delivered from the event loop itself (not nested ones).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Only outermost deliveries are timed: depth_ is raised before forwarding, so nested notify
    // calls pass straight through and their time counts toward the outer event. The longest one's
    // receiver class and event type are kept for the verbose output.
    bool notify(QObject *receiver, QEvent *event) override {
        if (depth_ > 0) return QApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer timer;
        timer.start();
        const int type = event->type();
        const char *name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        if (timer.nsecsElapsed() > longestNs_) {
            longestNs_ = timer.nsecsElapsed();
            longestWhat_ = QStringLiteral("%1 event %2").arg(QString::fromLatin1(name)).arg(type);
        }
        --depth_;
        return handled;
    }
    // Hands back the longest event in milliseconds and resets it to zero, so each phase measures
    // only its own events.
    double takeLongestMs() { return double(std::exchange(longestNs_, 0)) / 1e6; }
    // What the longest event was, when asked for (QUAYLET_BENCH_VERBOSE).
    QString longestWhat() const { return longestWhat_; }

private:
    int depth_ = 0;
    qint64 longestNs_ = 0;
    QString longestWhat_;
};

// An in-memory library of `count` items, one minute apart going back from 1,700,000,000 seconds;
// every fourth item (i % 4 == 3) is a 31-second video. Each thumbnail is the same JPEG, encoded
// once here; `thumbnails` counts the requests so the scroll phase can report how many were asked.
class BenchLibrary final : public MediaLibrary {
public:
    explicit BenchLibrary(int count) {
        QImage picture(220, 165, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 110));
        QBuffer buffer(&jpeg_);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 85);
        for (int i = 0; i < count; ++i) {
            MediaAsset item;
            item.id = QStringLiteral("asset-%1").arg(i);
            item.kind = i % 4 == 3 ? MediaKind::video : MediaKind::image;
            item.created = QDateTime::fromSecsSinceEpoch(1'700'000'000 - qint64(i) * 60);
            item.modified = item.created;
            item.width = 4032;
            item.height = 3024;
            item.duration = std::chrono::milliseconds(item.kind == MediaKind::video ? 31'000 : 0);
            items_.append(item);
        }
    }
    QCoro::Task<MediaAccess> access() override { co_return MediaAccess::granted; }
    QCoro::Task<MediaAccess> request() override { co_return MediaAccess::granted; }
    QCoro::Task<bool> hasAlbum() override { co_return false; }
    // No kind counts every item; a kind counts only the items of it.
    QCoro::Task<qint64> count(bool, std::optional<MediaKind> kind) override {
        qint64 n = 0;
        for (const MediaAsset &item : items_) n += !kind || item.kind == *kind;
        co_return n;
    }
    QCoro::Task<QList<MediaAsset>> page(bool, std::optional<MediaKind>, qint64 page, qint64 size) override {
        // mid gives fewer items for the last page and none past it: with 20,000 items, page 199 of
        // size 100 is items 19,900 to 19,999.
        co_return items_.mid(page * size, size);
    }
    QCoro::Task<std::optional<QString>> localPath(QString id) override { co_return QStringLiteral("/nowhere/") + id; }
    QCoro::Task<std::optional<QString>> displayName(QString id) override { co_return id + QStringLiteral(".jpg"); }
    QCoro::Task<std::optional<QByteArray>> thumbnail(QString) override {
        ++thumbnails;
        co_return jpeg_;
    }
    QCoro::Task<void> openSettings() override { co_return; }

    int thumbnails = 0;

private:
    QList<MediaAsset> items_;
    QByteArray jpeg_;
};

// Runs the event loop until nothing is left, workers included. (The pool is
// polled rather than waited for: waiting would end its threads every time.)
void settle(TimedApplication &app) {
    // Ends only after three passes in a row with no worker thread busy; a busy pool resets the
    // count and sleeps 200 µs, so results that workers post back are processed before returning.
    for (int idle = 0; idle < 3;) {
        app.processEvents(QEventLoop::AllEvents, 50);
        if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
            idle = 0;
            QThread::usleep(200);
        } else {
            ++idle;
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    // Set before the application is built, so Qt starts on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    theme::applyTheme(app);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20'000;

    platform::SystemClock clock;
    platform::MemoryPreferences preferences;
    auto library = std::make_shared<BenchLibrary>(count);
    auto *home = new QWidget;
    ScreenScope window(home, clock, {QStringLiteral("en")});
    window.resize(1280, 820);
    HomeServices services;
    services.transfer = std::make_shared<testsupport::IdleTransferService>();
    services.dialogs = std::make_shared<WidgetDialogs>(home);
    services.preferences = &preferences;
    services.clock = &clock;
    services.media = library;
    // The counter is held in the mutable lambda, so each call gives a new id: entry-1, entry-2 and
    // so on.
    services.newUuid = [n = 0]() mutable { return QStringLiteral("entry-%1").arg(++n); };
    services.windowWidth = [] { return 1280; };
    const detail::HomeControllers controllers = detail::HomeControllers::make(services);
    auto *pane = new SendPane(controllers, true, nullptr, home);
    (new QVBoxLayout(home))->addWidget(pane);
    QObject::connect(controllers.state.get(), &detail::QuayletHomeState::changed, pane, &SendPane::refresh);
    window.show();
    settle(app);
    // Drops the longest event of start-up, so the load figure covers only the loading.
    app.takeLongestMs();

    // Every page, as the footer asks for them.
    QElapsedTimer timer;
    timer.start();
    controllers.photos->loadMedia();
    // Asks for the next page only after settle has let the previous one arrive, until the state
    // reports no more media.
    while (controllers.state->fields().moreMedia) {
        settle(app);
        controllers.photos->loadMoreMedia();
    }
    settle(app);
    const qint64 loadMs = timer.elapsed();
    if (qEnvironmentVariableIsSet("QUAYLET_BENCH_VERBOSE")) std::printf("  longest: %s\n", qPrintable(app.longestWhat()));
    const double loadStall = app.takeLongestMs();
    std::printf("load %lld items in pages of 100: %lld ms, longest event %.1f ms\n",
                static_cast<long long>(controllers.state->fields().assets.size()), static_cast<long long>(loadMs), loadStall);

    // Scrolling to the end a screenful at a time, every picture shown decoded.
    MediaGrid *grid = pane->grid();
    QScrollBar *bar = grid->verticalScrollBar();
    const int before = library->thumbnails;
    timer.restart();
    int steps = 0;
    // Moves half a viewport height per step, so each screenful overlaps the one before.
    for (int value = 0; value <= bar->maximum(); value += grid->viewport()->height() / 2, ++steps) {
        bar->setValue(value);
        settle(app);
    }
    // The last step may stop short of the maximum when it is not a multiple of the step; this
    // reaches the very end.
    bar->setValue(bar->maximum());
    settle(app);
    if (qEnvironmentVariableIsSet("QUAYLET_BENCH_VERBOSE")) std::printf("  longest: %s\n", qPrintable(app.longestWhat()));
    const double scrollStall = app.takeLongestMs();
    std::printf("scroll to the end in %d steps: %lld ms, longest event %.1f ms (target under 50 ms), "
                "%d thumbnails asked\n",
                steps, static_cast<long long>(timer.elapsed()), scrollStall, library->thumbnails - before);

    // Select all of 5,000 loaded items, and take them out again.
    QList<MediaAsset> first = controllers.state->fields().assets.mid(0, 5000);
    timer.restart();
    // selectCallMs is how long the call alone holds its caller; selectMs also covers resolving and
    // showing the selection in settle.
    controllers.photos->selectVisibleMedia(first);
    const qint64 selectCallMs = timer.elapsed();
    settle(app);
    const qint64 selectMs = timer.elapsed();
    const double selectStall = app.takeLongestMs();
    timer.restart();
    // The same list a second time takes the items out of the selection again.
    controllers.photos->selectVisibleMedia(first);
    settle(app);
    const qint64 deselectMs = timer.elapsed();
    std::printf("select all of %lld loaded items: call %lld ms, resolved and shown %lld ms, longest event %.1f ms; "
                "deselect %lld ms\n",
                static_cast<long long>(first.size()), static_cast<long long>(selectCallMs), static_cast<long long>(selectMs),
                std::max(selectStall, app.takeLongestMs()), static_cast<long long>(deselectMs));
    delete pane;
    return 0;
}
