// The send flow end to end on loopback: the home controllers with the real
// sending client against the receiver harness in another process.
#include "home_fakes.h"
#include "send_fakes.h"

#include "app/home/home_services_io.h"
#include "app/home/photo_selection_controller.h"
#include "app/home/sending_controller.h"
#include "platform/clock.h"
#include "tests/support/receiver_process.h"
#include "tests/support/test_support.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace quaylet;
using namespace hometest;
using testsupport::ReceiverProcess;

namespace {

// The expiry is far ahead, so the peer's identity does not expire during a test.
const QDateTime farFuture(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC);

// The real sending client, with every progress report and hash it makes
// seen by the test.
class WatchedUploader final : public HomeUploader {
public:
    // Wraps a ContextUploader built from the context; the test's counters and hook sit around its
    // calls.
    explicit WatchedUploader(TransferContext context) : real_(std::move(context)) {}

    // Counts the files handed in for hashing before delegating, so a test can show that a second
    // attempt reused the digests.
    QCoro::Task<QStringList> sha256(QList<UploadFile> files) override {
        hashes += int(files.size());
        return real_.sha256(std::move(files));
    }
    QCoro::Task<QStringList> uploadFiles(QList<UploadFile> files, QString senderName, UploadProgressCallback onProgress,
                                         QrPeer peer, bool verifyChecksum,
                                         UploadDeliveredCallback onDelivered) override {
        reports.append(QList<UploadProgress>());
        // Each report is recorded, then passed to the onReport hook, which a test uses to act
        // mid-upload, then to the caller's callback; it captures this, so the uploader must
        // outlive the upload.
        UploadProgressCallback watched = [this, onProgress](const UploadProgress &p) {
            reports.last().append(p);
            if (onReport) onReport(p);
            if (onProgress) onProgress(p);
        };
        return real_.uploadFiles(std::move(files), std::move(senderName), std::move(watched), std::move(peer),
                                 verifyChecksum, std::move(onDelivered));
    }

    int hashes = 0;
    QList<QList<UploadProgress>> reports; // one list per attempt
    std::function<void(const UploadProgress &)> onReport;

private:
    ContextUploader real_;
};

// An unreadable file yields text naming its path instead of a digest, so it cannot match a
// readable file's digest and the failure shows which path.
QByteArray sha256Of(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "unreadable " + path.toUtf8();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// Deterministic bytes from size and seed, so each seed gives different content and the digests
// tell the files apart.
QByteArray patterned(qint64 size, int seed) {
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131 + seed * 17 + i / 4093) & 0xff);
    return bytes;
}

// Every file under `root`, by its path inside it.
QStringList filesUnder(const QString &root) {
    QStringList files;
    // Hidden is included so dot files that arrived are listed; sorting makes the comparison
    // independent of directory order.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Each test starts the receiver harness as a separate process and sends through the real client
// over loopback, with all files in a temporary directory.
class SendingOnLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::receiverProgram().isEmpty()) GTEST_SKIP() << "the receiver harness is not built";
        QDir().mkpath(received());
        context.preferences = &h.preferences; // the session ids a resume reopens
        context.clock = &platform::systemClock();
        // The constructor takes the context by value, so it gets a copy after preferences and
        // clock are set.
        uploader = std::make_shared<WatchedUploader>(context);
        h.uploader = uploader;
        h.sendDialogs = dialogs;
        h.media = media;
        h.make();
        // arrived() looks in the Desk folder, matching the device name set here.
        h.home.state->update([](HomeFields &f) { f.deviceName = QStringLiteral("Desk"); });
    }

    QString received() const { return dir.file(QStringLiteral("received")); }
    QString arrived(const QString &inside) const { return received() + QStringLiteral("/Desk/") + inside; }

    // Port 0 leaves the choice to the receiver; passing the old port with the same state directory
    // restarts it where the peer still points.
    bool startReceiver(ReceiverProcess &receiver, int port = 0) {
        QStringList extra;
        if (port) extra = {QStringLiteral("--port"), QString::number(port)};
        return receiver.start(testsupport::receiverProgram(), received(), dir.file(QStringLiteral("receiver-state")),
                              extra);
    }
    QrPeer peerAt(const ReceiverProcess &receiver) const {
        return QrPeer(QStringLiteral("receiver-harness"), QStringLiteral("Harness"), QStringLiteral("linux"),
                      QStringLiteral("127.0.0.1"), receiver.fingerprint, {}, receiver.port, farFuture);
    }
    const TransferItem &row() const { return *h.fields().transfers.at(0); }
    // Only the first row is looked at; it has ended once it is complete or failed.
    bool ended() const {
        return !h.fields().transfers.isEmpty() &&
               (row().status == TransferStatus::complete || row().status == TransferStatus::failed);
    }

    testsupport::TempDir dir;
    TransferContext context;
    Harness h;
    std::shared_ptr<WatchedUploader> uploader;
    std::shared_ptr<FakeSendDialogs> dialogs = std::make_shared<FakeSendDialogs>();
    std::shared_ptr<FakeMediaLibrary> media = std::make_shared<FakeMediaLibrary>();
};

TEST_F(SendingOnLoopback, AFolderAndTwoLibraryItemsOfOneNameArriveAsTheyAre) {
    const QString trip = dir.file(QStringLiteral("Trip"));
    testsupport::writeFile(trip + QStringLiteral("/notes.txt"), "see you there");
    testsupport::writeFile(trip + QStringLiteral("/empty.txt"), QByteArray());
    testsupport::writeFile(trip + QStringLiteral("/day 1/pictures/beach.raw"), patterned(300'000, 1));
    // The expected listing has .git/config arriving while .DS_Store is dropped.
    testsupport::writeFile(trip + QStringLiteral("/.git/config"), "[core]");
    testsupport::writeFile(trip + QStringLiteral("/day 1/.DS_Store"), "junk");
    // Two items of different albums that both call themselves IMG_0001.JPG.
    const QString first = dir.file(QStringLiteral("export-a/IMG_0001.JPG"));
    const QString second = dir.file(QStringLiteral("export-b/IMG_0001.JPG"));
    testsupport::writeFile(first, patterned(70'000, 2));
    testsupport::writeFile(second, patterned(90'000, 3));
    // Two library items from different exports share one display name, so the send must number one
    // of them.
    media->items = mediaItems(2, QStringLiteral("lib"));
    media->localPaths = {{QStringLiteral("lib0"), first}, {QStringLiteral("lib1"), second}};
    media->names = {{QStringLiteral("lib0"), QStringLiteral("IMG_0001.JPG")},
                    {QStringLiteral("lib1"), QStringLiteral("IMG_0001.JPG")}};

    ReceiverProcess receiver;
    ASSERT_TRUE(startReceiver(receiver)) << receiver.process.readAllStandardError().toStdString();
    dialogs->folder = trip;
    testsupport::run(h.home.sending->pickFolder());
    for (const MediaAsset &item : media->items) h.home.photos->toggleMediaAsset(item);
    // Library entries get their display names later, so the send waits until every such entry has
    // one.
    ASSERT_TRUE(testsupport::waitFor([this] {
        return std::all_of(h.fields().picked.cbegin(), h.fields().picked.cend(),
                           [](const PickedFile &e) { return !e.mediaAssetId || e.displayName; });
    }));
    h.home.sending->send(peerAt(receiver));
    ASSERT_TRUE(testsupport::waitFor([this] { return ended(); }));

    ASSERT_EQ(row().status, TransferStatus::complete) << h.dialogs->popupErrors.join(" | ").toStdString();
    EXPECT_EQ(filesUnder(received() + QStringLiteral("/Desk")),
              (QStringList{"IMG_0001 (2).JPG", "IMG_0001.JPG", "Trip/.git/config", "Trip/day 1/pictures/beach.raw",
                           "Trip/empty.txt", "Trip/notes.txt"}));
    for (const QString &inside : {QStringLiteral("notes.txt"), QStringLiteral("empty.txt"),
                                  QStringLiteral("day 1/pictures/beach.raw"), QStringLiteral(".git/config")}) {
        EXPECT_EQ(sha256Of(arrived(QStringLiteral("Trip/") + inside)), sha256Of(trip + QLatin1Char('/') + inside))
            << inside.toStdString();
    }
    // lib0 is toggled first, so it keeps the plain name and lib1 gets "(2)".
    EXPECT_EQ(sha256Of(arrived(QStringLiteral("IMG_0001.JPG"))), sha256Of(first)) << "queue order names them";
    EXPECT_EQ(sha256Of(arrived(QStringLiteral("IMG_0001 (2).JPG"))), sha256Of(second));
    EXPECT_TRUE(h.fields().picked.isEmpty()) << "everything arrived, so the queue is empty";
}

TEST_F(SendingOnLoopback, AReceiverKilledMidFileAndStartedAgainLetsTheRowResumeAndComplete) {
    // At 40 MiB, the kill after 10 MiB lands well inside the file.
    const qint64 size = 40LL * 1024 * 1024;
    const QString movie = dir.file(QStringLiteral("movie.bin"));
    testsupport::writeFile(movie, patterned(size, 4));
    dialogs->files = QList<ChosenFile>{ChosenFile{movie, QStringLiteral("movie.bin"), size, std::nullopt}};
    testsupport::run(h.home.sending->pickFiles());

    auto first = std::make_unique<ReceiverProcess>();
    ASSERT_TRUE(startReceiver(*first)) << first->process.readAllStandardError().toStdString();
    const int port = first->port;
    const QrPeer peer = peerAt(*first);
    // The hook kills the first receiver once 10 MiB of the file has been reported.
    uploader->onReport = [&first](const UploadProgress &p) {
        if (first && p.fileSent >= 10 * 1024 * 1024) first->process.kill();
    };
    h.home.sending->send(peer);
    ASSERT_TRUE(testsupport::waitFor([this] { return !h.fields().transfers.isEmpty() && row().retrying; }))
        << "the first attempt fails when the receiver goes";
    // The hook is cleared before first is reset, so the second attempt's reports do not reach it.
    uploader->onReport = {};
    first.reset();
    // Between attempts the row stays transferring, not failed.
    EXPECT_EQ(row().status, TransferStatus::transferring);

    ReceiverProcess second;
    ASSERT_TRUE(startReceiver(second, port)) << second.process.readAllStandardError().toStdString();
    // The same state directory gives the same fingerprint, so the old peer still matches.
    ASSERT_EQ(second.fingerprint, peer.fingerprint());
    h.clock.advance(std::chrono::seconds(2)); // the wait before the second attempt
    ASSERT_TRUE(testsupport::waitFor([this] { return ended(); }));

    ASSERT_EQ(row().status, TransferStatus::complete) << h.dialogs->popupErrors.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(row().progress, 1.0);
    EXPECT_FALSE(row().retrying);
    // Two report lists mean exactly two attempts.
    ASSERT_EQ(uploader->reports.size(), 2);
    ASSERT_FALSE(uploader->reports[1].isEmpty());
    EXPECT_GT(uploader->reports[1].first().fileSent, 0) << "resumed where the receiver stood, not from the start";
    EXPECT_EQ(uploader->hashes, 1) << "the unchanged file is hashed once for both attempts";
    EXPECT_EQ(sha256Of(arrived(QStringLiteral("movie.bin"))), sha256Of(movie));
    EXPECT_TRUE(h.fields().picked.isEmpty());
}

} // namespace
