// Prints the speed of the received-files store's heavy steps: hashing a large
// file on the worker (against Qt's own hash as a reference), listing a folder of
// 20,000 received files, and making a TLS identity.
#include "app/transfer/received_files.h"
#include "app/transfer/tls_identity.h"
#include "platform/clock.h"
#include "platform/credentials_memory.h"
#include "platform/file_hash.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace {

template <typename T>
T runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> result;
    auto body = [](QCoro::Task<T> inner, std::optional<T> &out, QEventLoop &l) -> QCoro::Task<void> {
        out = co_await inner;
        l.quit();
    };
    auto runner = body(std::move(task), result, loop);
    if (!result) loop.exec();
    return std::move(*result);
}

// Writes whole 1 MiB blocks, so the file size rounds up to a multiple of 1 MiB; 512 MiB takes
// exactly 512 blocks.
void writeLargeFile(const QString &path, qint64 bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, 'q');
    for (qint64 done = 0; done < bytes; done += block.size()) file.write(block);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // 512 << 20 is 536,870,912 bytes.
    const qint64 size = 512ll << 20;
    const QString large = dir.filePath("large.bin");
    writeLargeFile(large, size);
    runTask(platform::sha256OfFile(large)); // warm the page cache

    QElapsedTimer timer;
    timer.start();
    const QString ours = runTask(platform::sha256OfFile(large));
    const double oursSeconds = timer.nsecsElapsed() / 1e9;
    // The rate uses decimal megabytes: 536.87 MB in one second prints 537.
    std::printf("sha256_worker_mb_per_s %.0f\n", size / 1e6 / oursSeconds);

    timer.restart();
    QFile file(large);
    file.open(QIODevice::ReadOnly);
    QCryptographicHash reference(QCryptographicHash::Sha256);
    reference.addData(&file);
    const double referenceSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("sha256_qt_reference_mb_per_s %.0f\n", size / 1e6 / referenceSeconds);
    // Above 1 means the worker hashed faster than Qt's single-pass reference.
    std::printf("sha256_worker_speedup_vs_qt %.2f\n", referenceSeconds / oursSeconds);
    // toHex gives lowercase hex, so the worker's string must match it exactly, or the run ends
    // with status 1.
    if (QString::fromLatin1(reference.result().toHex()) != ours) return 1;
    // Removed before the folder tree is made, so the large file takes no space during the listing.
    QFile::remove(large);

    platform::MemoryPreferences preferences;
    platform::MemoryCredentialStore credentials;
    quaylet::TransferContext ctx;
    ctx.preferences = &preferences;
    ctx.credentials = &credentials;
    ctx.documentsPath = dir.filePath("Documents");
    const QString root = dir.filePath("Documents/Quaylet Receipts");
    // 200 sender folders of 100 empty files each make the 20,000 files that are checked below.
    for (int folder = 0; folder < 200; ++folder) {
        const QString sender = root + QStringLiteral("/Sender %1/DCIM").arg(folder);
        QDir().mkpath(sender);
        for (int i = 0; i < 100; ++i) {
            QFile f(sender + QStringLiteral("/IMG_%1.jpg").arg(i));
            f.open(QIODevice::WriteOnly);
        }
    }
    // The first listing fills the folder caches; only the second one is timed.
    runTask(quaylet::listLocalFiles(ctx)); // warm the folder caches
    timer.restart();
    const QList<quaylet::LocalFile> files = runTask(quaylet::listLocalFiles(ctx));
    std::printf("list_20000_received_files_ms %.1f\n", timer.nsecsElapsed() / 1e6);
    if (files.size() != 20000) return 1;

    timer.restart();
    // The first call has no stored identity to use, so it makes one. The second call reads it back
    // from the same in-memory preferences and credentials.
    const quaylet::TlsIdentity identity = runTask(quaylet::loadTlsIdentity(ctx, QStringLiteral("bench-device")));
    std::printf("tls_identity_generate_ms %.0f\n", timer.nsecsElapsed() / 1e6);
    timer.restart();
    runTask(quaylet::loadTlsIdentity(ctx, QStringLiteral("bench-device")));
    std::printf("tls_identity_load_stored_ms %.1f\n", timer.nsecsElapsed() / 1e6);
    // The exit status depends only on the fingerprint being 64 characters long.
    return identity.fingerprint.size() == 64 ? 0 : 1;
}
