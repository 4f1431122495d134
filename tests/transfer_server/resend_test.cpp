// A folder the receiver already holds, sent again by the real sending client:
// each file is found by its hash and completed when the session opens, no
// byte of content moves, and the promise of "completed" costs one flush per
// folder instead of one per file.
#include "server_fixture.h"

#include "app/transfer/upload_client.h"
#include "platform/file_sync.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>

using namespace servertest;

namespace {

class CountingSync : public platform::FileSync {
public:
    int files = 0;
    QStringList folders; // relative to `root`, one per flush
    QString root;

    QCoro::Task<void> syncFile(QString) override {
        ++files;
        co_return;
    }
    QCoro::Task<void> syncFolder(QString path) override {
        folders.append(QDir(root).relativeFilePath(path));
        co_return;
    }
};

// Every file under `root` with its content, by its path inside it.
QMap<QString, QByteArray> filesUnder(const QString &root) {
    QMap<QString, QByteArray> found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(QDir(root).relativeFilePath(path), testsupport::readFile(path));
    }
    return found;
}

class ResendTest : public ServerTest {
protected:
    ResendTest() {
        ctx.fileSync = &sync;
        sync.root = receipts() + QStringLiteral("/Laptop");
    }

    QStringList send(const QList<quaylet::UploadFile> &files) {
        const quaylet::QrPeer peer(QStringLiteral("device-1"), QStringLiteral("Desk"), QStringLiteral("linux"),
                                   QStringLiteral("127.0.0.1"), server->fingerprint(), {}, port(),
                                   quaylet::detail::identityExpiry());
        quaylet::TransferContext sender;
        sender.preferences = &senderPreferences;
        sender.clock = &clock;
        return testsupport::run(quaylet::uploadFiles(sender, files, QStringLiteral("Laptop"), {}, peer, true));
    }

    CountingSync sync;
    platform::MemoryPreferences senderPreferences;
    testsupport::TempDir source;
};

TEST_F(ResendTest, AHeldFolderOfTinyFilesIsCompletedAtOnceWithAFlushPerFolder) {
    constexpr int count = 600;
    constexpr int folders = 6;
    QList<quaylet::UploadFile> files;
    QMap<QString, QByteArray> expected; // under the sender's folder
    for (int i = 0; i < count; ++i) {
        const QString relative = QStringLiteral("Trip/d%1/f%2.bin").arg(i % folders).arg(i, 3, 10, QLatin1Char('0'));
        const QByteArray bytes = patternBytes(1 + (i * 37) % 300, i);
        quaylet::UploadFile file;
        file.fileId = QStringLiteral("id-%1").arg(i);
        file.fileName = relative.section(QLatin1Char('/'), -1);
        file.relativePath = relative;
        file.sizeBytes = bytes.size();
        file.modifiedMilliseconds = 1'600'000'000'000;
        file.path = source.file(relative);
        testsupport::writeFile(*file.path, bytes);
        files.append(file);
        expected.insert(relative, bytes);
    }
    // Three names the receiver holds with other content of the same size
    // already: those files arrive numbered, and are found under those
    // numbers when sent again.
    for (const int i : {0, 7, 599}) {
        const QString relative = files[i].relativePath.value();
        QByteArray other = expected.value(relative);
        other[0] = char(~other[0]);
        testsupport::writeFile(sync.root + QLatin1Char('/') + relative, other);
        expected.insert(quaylet::numberedRelativePath(relative, 2, files[i].modifiedMilliseconds), expected.value(relative));
        expected.insert(relative, other);
    }
    start();
    ASSERT_EQ(send(files).size(), count);
    ASSERT_EQ(filesUnder(sync.root), expected);

    sync.files = 0;
    sync.folders.clear();
    hasher.calls.clear();
    EventLog log;
    ASSERT_EQ(send(files).size(), count);
    // An upload reports what arrives; none did.
    EXPECT_TRUE(log.received.empty());
    EXPECT_EQ(filesUnder(sync.root), expected);
    EXPECT_EQ(sync.files, 0);
    QStringList flushed = sync.folders;
    flushed.sort();
    QStringList eachFolder;
    for (int f = 0; f < folders; ++f) eachFolder.append(QStringLiteral("Trip/d%1").arg(f));
    EXPECT_EQ(flushed, eachFolder);
    // Each held file read once, and the three taken names once more.
    EXPECT_EQ(hasher.calls.size(), size_t(count + 3));
}

} // namespace
