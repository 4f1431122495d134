// Prints how long the received-files pane takes with 20,000 received files:
// showing them, selecting all of them, toggling one more, painting a frame, and
// opening a folder of a tree of the same size. Each is one event-loop turn a
// user waits for.
#include "app/home/home_controllers.h"
#include "app/home/home_state.h"
#include "app/home/receiving_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/received_browser.h"
#include "app/screens/screen_scope.h"
#include "app/screens/theme.h"
#include "platform/clock.h"
#include "tests/support/idle_transfer_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <cstdio>

using namespace quaylet;

namespace {

// This count also picks the middle file that is toggled later.
constexpr int fileCount = 20'000;

// Names are padded to five digits, and the extension cycles through the five kinds: i = 42 gives
// "file-00042.pdf". The flat set puts every file under "Phone/". The nested set spreads them over
// 200 "Sender" folders of 100 files each. Sizes are 1000 + i, and times go back one second per
// file, so file 0 is the newest.
QList<LocalFile> receivedFiles(bool inFolders) {
    QList<LocalFile> files;
    files.reserve(fileCount);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    static const char *extensions[] = {"jpg", "mov", "pdf", "m4a", "bin"};
    for (int i = 0; i < fileCount; ++i) {
        const QString name = QStringLiteral("file-%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(QLatin1String(extensions[i % 5]));
        const QString relative = inFolders ? QStringLiteral("Sender %1/%2").arg(i % 200).arg(name) : QStringLiteral("Phone/") + name;
        files.append({name, QStringLiteral("/received/") + relative, relative, 1000 + i, start.addSecs(-i)});
    }
    return files;
}

double millisecondsOf(const std::function<void()> &step) {
    QElapsedTimer timer;
    timer.start();
    step();
    // Nanoseconds divided by 1e6 give milliseconds with fractions, so steps under a millisecond
    // still show.
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    // This is set before QApplication exists, so the widgets run and paint with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    theme::applyTheme(app);
    platform::FakeClock clock;

    HomeServices services;
    services.transfer = std::make_shared<testsupport::IdleTransferService>();
    services.clock = &clock;
    int next = 0;
    // The counter makes each id distinct: uuid-1, uuid-2, and so on.
    services.newUuid = [&next] { return QStringLiteral("uuid-%1").arg(++next); };
    auto controllers = detail::HomeControllers::make(std::move(services));

    auto *home = new QWidget;
    ScreenScope scope(home, clock, {QStringLiteral("en")});
    scope.resize(1280, 820);
    auto *pane = new MobileReceivedHome(controllers, false, nullptr, home);
    pane->resize(930, 820);
    scope.show();
    // Lets the shown window settle before anything is timed.
    QApplication::processEvents();

    // Clearing the subfolder puts the pane back at the top level each time a file set is swapped
    // in.
    const auto set = [&](QList<LocalFile> files) {
        controllers.state->update([&files](HomeFields &f) {
            f.receivedFiles = std::move(files);
            f.receivedSubfolder.clear();
            f.libraryLoading = false;
        });
    };
    set(receivedFiles(false));
    std::printf("browser_show_20000_files_ms %.1f\n", millisecondsOf([&] { pane->refresh(); }));
    pane->itemView()->setCurrentIndex({});
    // Into the one folder holding them all.
    const double open = millisecondsOf([&] {
        // Emitting clicked on row 0 runs the view's click handling without any mouse events.
        emit pane->itemView()->clicked(pane->itemView()->model()->index(0, 0));
    });
    std::printf("browser_open_folder_of_20000_ms %.1f\n", open);
    // Taken after the folder is opened, so these are the files inside it.
    const QList<LocalFile> shown = pane->shownFiles();
    const double selecting = millisecondsOf([&] { controllers.receiving->selectAllReceipts(shown); });
    const double showing = millisecondsOf([&] { pane->refresh(); });
    // Changing the selection and refreshing the pane are timed apart, and their sum is the figure
    // a user waits for.
    std::printf("browser_select_all_20000_ms %.1f (selection %.1f, pane %.1f)\n", selecting + showing, selecting, showing);
    std::printf("browser_selected_count %d\n", pane->selectedCount());
    std::printf("browser_toggle_one_of_20000_selected_ms %.1f\n", millisecondsOf([&] {
        // Toggles file 10,000 of the selected set.
        controllers.receiving->toggleQueued(shown[fileCount / 2]);
        pane->refresh();
    }));
    // The 100 refreshes are averaged and printed to two decimals.
    std::printf("browser_refresh_unchanged_20000_ms %.2f\n", millisecondsOf([&] { for (int i = 0; i < 100; ++i) pane->refresh(); }) / 100);
    std::printf("browser_paint_frame_ms %.1f\n", millisecondsOf([&] { pane->grab(); }));
    std::printf("browser_deselect_all_20000_ms %.1f\n", millisecondsOf([&] {
        // Two calls back to back and one refresh are timed together.
        controllers.receiving->selectAllReceipts(shown);
        controllers.receiving->selectAllReceipts(shown);
        pane->refresh();
    }));

    set(receivedFiles(true));
    // Shows the same 20,000 files spread over 200 sender folders.
    std::printf("browser_show_tree_of_200_folders_ms %.1f\n", millisecondsOf([&] { pane->refresh(); }));
    controllers.state->unmount();
    return 0;
}
