// How long the photo library's index takes to build on a worker: a first walk
// that measures every file, and the walk of a reload, which reuses the sizes of
// unchanged files. Prints its figures; asserts nothing.
#include "platform/media/folder_photo_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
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
        const QString folder = root.filePath(QStringLiteral("Pictures/%1").arg(i / 500));
        QDir().mkpath(folder);
        QFile::copy(templatePath, folder + QStringLiteral("/IMG_%1.jpg").arg(i));
    }

    platform::FolderPhotoLibrary::Options options;
    options.roots = {root.filePath("Pictures")};
    QElapsedTimer timer;
    timer.start();
    const auto first = std::make_shared<const platform::PhotoLibraryIndex>(
        platform::FolderPhotoLibrary::buildIndex(options, nullptr));
    const qint64 firstMs = timer.restart();
    const auto again = platform::FolderPhotoLibrary::buildIndex(options, first);
    const qint64 againMs = timer.elapsed();
    std::printf("photo index of %lld JPEG files: first walk %lld ms, reload walk %lld ms\n",
                static_cast<long long>(again.items.size()), static_cast<long long>(firstMs),
                static_cast<long long>(againMs));
    return 0;
}
