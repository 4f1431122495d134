// The JSON body of POST /api/sync/verify, answered against a received folder
// holding one file (Bob/a.txt, 3 bytes, modified at 1,600,000,000,000 ms).
// Properties: a body is refused with a format error or answered with ids it
// asked about, each once and in its order; every looked-at path stays inside
// the folder.
#include "fuzz_support.h"
#include "path_properties.h"

#include "app/transfer/upload_sessions.h"
#include "platform/errors.h"

#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString &root() {
    static QTemporaryDir dir;
    static const bool made = [] {
        QDir().mkpath(dir.path() + QStringLiteral("/Bob"));
        QFile file(dir.path() + QStringLiteral("/Bob/a.txt"));
        file.open(QIODevice::WriteOnly);
        file.write("abc");
        file.close();
        timespec times[2] = {{0, UTIME_OMIT}, {1'600'000'000, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(file.fileName()).constData(), times, 0);
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

QCoro::Task<void> verify(std::vector<quaylet::SyncFileQuery> files, std::optional<QString> folder, QStringList *out,
                         bool *done, QEventLoop *loop) {
    *out = co_await quaylet::verifySyncFilesInDirectory(std::move(files), std::move(folder), root());
    *done = true;
    loop->quit();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::ensureApplication();
    root();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    quaylet::detail::SyncVerifyRequest request;
    try {
        request = quaylet::detail::readSyncVerifyRequest(fuzz::bytes(data, size));
    } catch (const platform::FormatError &) {
        return 0;
    }
    QStringList asked;
    for (const auto &file : request.files) {
        asked.append(file.fileId);
        fuzz::checkSafeRelativePath(quaylet::safeRelativePath(file.relativePath, request.folderName, file.fileName));
    }
    QStringList current;
    bool done = false;
    QEventLoop loop;
    auto task = verify(request.files, request.folderName, &current, &done, &loop);
    if (!done) loop.exec();
    QSet<QString> seen;
    qsizetype from = 0;
    for (const QString &id : current) {
        FUZZ_CHECK(!seen.contains(id), "an id is answered twice");
        seen.insert(id);
        const qsizetype at = asked.indexOf(id, from);
        FUZZ_CHECK(at >= 0, "an id is answered that was not asked about, or out of order");
        from = at + 1;
    }
    return 0;
}
