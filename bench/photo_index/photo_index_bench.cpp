// How long the photo library's index takes to build (a walk lists files and
// measures none), and how long the first page of 100 items takes to measure
// and, unchanged, to answer again. Prints its figures; asserts nothing.
#include "platform/media/folder_photo_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The first argument sets the file count; text that is not a number gives 0 from toInt, and
    // then no files are made.
    const int files = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    QTemporaryDir root;
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    {
        QFile out(root.filePath("template.jpg"));
        picture.save(&out, "JPEG", 85);
    }
    const QString templatePath = root.filePath("template.jpg");
    for (int i = 0; i < files; ++i) {
        // Files go 500 to a folder, so file 1234 lands in Pictures/2.
        const QString folder = root.filePath(QStringLiteral("Pictures/%1").arg(i / 500));
        QDir().mkpath(folder);
        QFile::copy(templatePath, folder + QStringLiteral("/IMG_%1.jpg").arg(i));
    }

    platform::FolderPhotoLibrary::Options options;
    options.roots = {root.filePath("Pictures")};
    QElapsedTimer timer;
    timer.start();
    const auto first = platform::FolderPhotoLibrary::buildIndex(options);
    // restart() returns the time of the first walk and starts timing the second, which tells a
    // cold walk from a warm one.
    const qint64 firstMs = timer.restart();
    const auto again = platform::FolderPhotoLibrary::buildIndex(options);
    const qint64 againMs = timer.elapsed();
    std::printf("photo index of %lld JPEG files: first walk %lld ms, reload walk %lld ms\n",
                static_cast<long long>(again.items.size()), static_cast<long long>(firstMs),
                static_cast<long long>(againMs));

    const auto library = platform::FolderPhotoLibrary::create(options);
    // mid() gives fewer than 100 items when the index holds fewer.
    const QList<platform::PhotoLibraryItem> page = first.items.mid(0, 100);
    const auto measure = [&library, &page] {
        QEventLoop loop;
        // When withSizes answers at once, done is already true when body returns, and the loop is
        // skipped; otherwise exec() would wait for a quit() that has already passed.
        bool done = false;
        auto body = [](std::shared_ptr<platform::FolderPhotoLibrary> l, QList<platform::PhotoLibraryItem> items,
                       QEventLoop &waiting, bool &finished) -> QCoro::Task<void> {
            co_await l->withSizes(std::move(items));
            finished = true;
            waiting.quit();
        };
        // The task lives until measure returns, which keeps the coroutine alive while the loop
        // runs.
        auto task = body(library, page, loop, done);
        if (!done) loop.exec(); // an answer from the cache needs no wait
    };
    timer.restart();
    measure();
    const qint64 measureMs = timer.restart();
    // The same page is measured again unchanged, so the second figure is the repeated answer.
    measure();
    const qint64 cachedMs = timer.elapsed();
    std::printf("first page of %lld items: measured %lld ms, again unchanged %lld ms\n",
                static_cast<long long>(page.size()), static_cast<long long>(measureMs),
                static_cast<long long>(cachedMs));
    return 0;
}
