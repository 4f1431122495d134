// Scenes of the received-files browser (wide at 1280, compact at 390) and the
// receiving dialogs.
#include "scenes.h"

#include "app/l10n/app_localizations.h"
#include "app/screens/app_dialog.h"
#include "app/screens/filter_chip_row.h"
#include "app/screens/received_browser.h"
#include "app/screens/received_previews.h"
#include "app/screens/receiving_dialogs.h"
#include "app/screens/screen_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace quaylet;
using gallery::SceneRegistrar;

namespace {

QString sampleFolder() {
    // Initialised once per process, on the first call, so the folder under the temp path is
    // created only once and every sample picture shares it.
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/quaylet-gallery-received");
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

// A picture made here, so the tiles show real decoded previews.
QString samplePicture(const QString &name, QColor from, QColor to) {
    const QString path = sampleFolder() + QLatin1Char('/') + name;
    // Written only when absent, so later runs reuse the file even if the colours passed here
    // change.
    if (!QFileInfo::exists(path)) {
        QImage image(640, 480, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 640, 480);
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(QColor(255, 255, 255, 160), 18));
        // A translucent white ring, 18 pixels thick, centred at (420, 170) with radius 90, so a
        // preview shows more than a plain gradient.
        painter.drawEllipse(QPoint(420, 170), 90, 90);
        // The painter must end before saving, or the image is still being painted on.
        painter.end();
        image.save(path, "JPG");
    }
    return path;
}

LocalFile entry(const QString &relativePath, qint64 size, const QString &path = {}, int minutesAgo = 5) {
    // The name is the last path section, and the path defaults to /received/ plus the relative
    // path: "Archive/jpg-7.jpg" becomes jpg-7.jpg at /received/Archive/jpg-7.jpg. The time is
    // minutesAgo before now, so 90 gives 5400 seconds earlier.
    const QString name = relativePath.section(QLatin1Char('/'), -1);
    return LocalFile{name, path.isEmpty() ? QStringLiteral("/received/") + relativePath : path, relativePath, size,
                     QDateTime::currentDateTime().addSecs(-60 * minutesAgo)};
}

QList<LocalFile> sampleFiles() {
    // Scenes pick files by index: 0 to 2 are the only ones backed by real pictures, 0 and 2 lie in
    // the first top folder, and 4 and 5 lie in the second, so this order must hold.
    return {entry(QStringLiteral("Pixel 8/IMG_2041.jpg"), 3'480'221,
                  samplePicture(QStringLiteral("a.jpg"), QColor(0x32, 0x6b, 0xff), QColor(0x57, 0xe3, 0xb6))),
            entry(QStringLiteral("Pixel 8/IMG_2040.jpg"), 2'911'004,
                  samplePicture(QStringLiteral("b.jpg"), QColor(0xff, 0x9a, 0x3c), QColor(0xd9, 0x30, 0x25))),
            entry(QStringLiteral("Pixel 8/Trip/beach.jpg"), 4'102'777,
                  samplePicture(QStringLiteral("c.jpg"), QColor(0x1e, 0x88, 0xe5), QColor(0xff, 0xe0, 0x82))),
            entry(QStringLiteral("Pixel 8/Trip/day2/clip.mov"), 88'120'331),
            entry(QStringLiteral("Studio Mac/Quarterly report with a rather long name 2024.pdf"), 1'204'551, {}, 90),
            entry(QStringLiteral("Studio Mac/<b>not bold.txt"), 912, {}, 200),
            entry(QStringLiteral("voice memo.m4a"), 612'220, {}, 3000),
            entry(QStringLiteral("notes.md"), 4'210, {}, 4000)};
}

// The scene's window size decides: 390 is compact, 1280 is not.
bool isCompact(QWidget *home) { return ScreenScope::of(home).windowSize().width() <= 720; }

// Shows the window once and waits until the previews it asked for arrived.
void settlePreviews(QWidget *home) {
    home->window()->show();
    QApplication::processEvents();
    // grab renders the window once before the wait; without a ReceivedPreviews child the wait is
    // skipped, and the 5-second guard ends it if previews never finish.
    home->window()->grab();
    auto *previews = home->findChild<ReceivedPreviews *>();
    QElapsedTimer guard;
    guard.start();
    while (previews && previews->running() > 0 && guard.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

MobileReceivedHome *browserIn(QWidget *home, ReceivedBrowserState state) {
    auto *layout = new QVBoxLayout(home);
    layout->setContentsMargins(0, 0, 0, 0);
    // Opening folders and moving are wired only in the wide layout; in compact they stay empty.
    const bool compact = isCompact(home);
    ReceivedBrowserCallbacks callbacks;
    callbacks.onRefresh = []() -> QCoro::Task<void> { co_return; };
    callbacks.onSelectAll = [](const QList<LocalFile> &) {};
    callbacks.onDelete = [] {};
    callbacks.onToggle = [](const LocalFile &) {};
    if (!compact) {
        callbacks.onOpenFolder = [](const QString &) {};
        callbacks.onMove = [] {};
    }
    auto *browser = new MobileReceivedHome(callbacks, compact, nullptr, home);
    // Set on browserIn's own copy of the state; the folder path only in the wide layout.
    state.title = AppLocalizations::of(home).receivedTitle();
    if (!compact) state.folderPath = QStringLiteral("/home/sam/Documents/Quaylet Receipts");
    browser->setState(state);
    layout->addWidget(browser);
    return browser;
}

void gridScene(QWidget *home) {
    ReceivedBrowserState state;
    state.files = sampleFiles();
    state.picked = {state.files[0].path};
    browserIn(home, state);
    settlePreviews(home);
}

void folderScene(QWidget *home) {
    ReceivedBrowserState state;
    state.files = sampleFiles();
    state.picked = {state.files[0].path, state.files[2].path};
    auto *browser = browserIn(home, state);
    // Into Pixel 8, then Trip, as a user would.
    for (const QString &name : {QStringLiteral("Pixel 8"), QStringLiteral("Trip")}) {
        // Fetched again each pass, since the first click may change the view's model; a name not
        // found leaves the view where it is.
        QListView *view = browser->itemView();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            if (view->model()->index(row, 0).data().toString() == name) {
                emit view->clicked(view->model()->index(row, 0));
                break;
            }
        }
    }
    settlePreviews(home);
}

void listScene(QWidget *home) {
    ReceivedBrowserState state;
    state.files = sampleFiles();
    state.listMode = true;
    state.picked = {state.files[4].path, state.files[5].path};
    auto *browser = browserIn(home, state);
    QListView *view = browser->itemView();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, 0).data().toString() == QLatin1String("Studio Mac")) {
            emit view->clicked(view->model()->index(row, 0));
            break;
        }
    }
    // The title and folder path are repeated because browserIn set them on its own copy; without
    // them this second setState would drop both.
    state.busy = true;
    state.title = AppLocalizations::of(home).receivedTitle();
    if (!isCompact(home)) state.folderPath = QStringLiteral("/home/sam/Documents/Quaylet Receipts");
    browser->setState(state);
    settlePreviews(home);
}

// Thousands of files in every category: the counts make the chips too wide
// for a narrow window, which scrolls them. The fourth chip is reached by
// keyboard, so that chips lie hidden on both sides.
void manyFilesScene(QWidget *home) {
    ReceivedBrowserState state;
    // 5,850 archive files in four kinds plus the eight samples make 5,858; "%1" fills both name
    // and extension, so kind mov and i = 12 give Archive/mov-12.mov.
    const std::pair<const char *, int> kinds[] = {{"jpg", 2400}, {"mov", 1300}, {"pdf", 1100}, {"m4a", 1050}};
    for (const auto &[extension, count] : kinds) {
        for (int i = 0; i < count; ++i) {
            const QString kind = QLatin1String(extension);
            state.files.append(entry(QStringLiteral("Archive/%1-%2.%1").arg(kind).arg(i), 1000));
        }
    }
    state.files.append(sampleFiles());
    auto *browser = browserIn(home, state);
    // Shown and processed first so the chip row is laid out before the fourth chip, index 3, takes
    // focus; a missing row is skipped.
    home->window()->show();
    QApplication::processEvents();
    if (auto *chips = browser->findChild<FilterChipRow *>()) chips->chip(3)->setFocus(Qt::TabFocusReason);
}

void emptyScene(QWidget *home) {
    // A default state: no files at all.
    ReceivedBrowserState state;
    browserIn(home, state);
}

void noPhotosScene(QWidget *home) {
    ReceivedBrowserState state;
    // One markdown file with the photos category chosen, so the filter matches nothing while files
    // still exist.
    state.files = {entry(QStringLiteral("notes.md"), 4210)};
    state.category = FileCategory::photos;
    browserIn(home, state);
}

void deviceNameScene(QWidget *home) { buildDeviceNameDialog(home, QStringLiteral("Studio Mac"))->show(); }

void resetScene(QWidget *home) { buildResetConnectionDialog(home)->show(); }

// Separate registrars rather than an array, each with a name unique across the gallery.
const SceneRegistrar grid{"received-grid", gridScene};
const SceneRegistrar inFolder{"received-folder", folderScene};
const SceneRegistrar list{"received-list-busy", listScene};
const SceneRegistrar many{"received-many-files", manyFilesScene};
const SceneRegistrar empty{"received-empty", emptyScene};
const SceneRegistrar noPhotos{"received-no-photos", noPhotosScene};
const SceneRegistrar deviceName{"device-name-dialog", deviceNameScene};
const SceneRegistrar reset{"reset-connection-dialog", resetScene};

} // namespace
