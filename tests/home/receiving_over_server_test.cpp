// The receiving controller over the real transfer service: a receiving server
// on loopback fed by the sender harness in another process, and folder changes
// on real folders.
#include "home_fakes.h"

#include "app/home/home_services_io.h"
#include "app/home/receiving_controller.h"
#include "app/transfer/transfer_server.h"
#include "platform/channels.h"
#include "platform/credentials_memory.h"
#include "platform/https_client.h"
#include "platform/network_interfaces.h"
#include "tests/support/test_support.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace hometest;
using namespace quaylet;

namespace {

// Searches the build's tests/tools folder and its subfolders for an executable file named exactly
// "sender" and answers the first one found. An empty answer is what each test that needs the
// harness checks before skipping.
QString senderProgram() {
    QDirIterator it(QStringLiteral(QUAYLET_BINARY_DIR "/tests/tools"), {QStringLiteral("sender")},
                    QDir::Files | QDir::Executable, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// Spins the event loop until `done` holds; a guard against hanging, not a
// measurement.
bool waitUntil(const std::function<bool()> &done) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        // After 60 s of real time the wait gives up and answers false, so the caller's ASSERT
        // fails the test instead of hanging it.
        if (guard.elapsed() > 60'000) return false;
        // Each pass lets socket, process and coroutine events run for up to 20 ms before `done` is
        // checked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Tries a TCP connect to the loopback port for up to 5 s, then aborts the socket at once; only the
// success of the connect is answered, and no data is exchanged.
bool acceptsConnections(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool connected = socket.waitForConnected(5000);
    socket.abort();
    return connected;
}

// Creates the parent folders, then extends an empty file to `size` with resize instead of writing
// its bytes. A failed ASSERT here returns only from this helper, so the test goes on with whatever
// file exists.
void makeSparseFile(const QString &path, qint64 size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// The home controllers with the real transfer service of this process; the
// dialogs and the clock of the controllers are fakes.
class OverServer : public ::testing::Test {
protected:
    OverServer() : interfaces_({{QStringLiteral("lo"), QStringLiteral("127.0.0.1"), true}}, QStringLiteral("desk")) {
        context_.preferences = &preferences_;
        context_.channels = &channels_;
        context_.credentials = &credentials_;
        context_.clock = &platform::systemClock();
        context_.port = 0;
        context_.listenAddress = QHostAddress::LocalHost;
        context_.documentsPath = temp_.file(QStringLiteral("Documents"));
        context_.interfaces = &interfaces_;
        // Stands in for the host side of the folder channel. "choose" answers `choice_`, which
        // stays a null QVariant until a test sets it. "remember" records the path in `remembered_`
        // and echoes it back. Any other method succeeds with no value.
        channels_.setHostHandler(QStringLiteral("quaylet/receiving-folder"),
                                 [this](const platform::MethodCall &call, platform::ReplySink reply) {
                                     if (call.method == QLatin1String("choose")) {
                                         reply(platform::ChannelReply::success(choice_));
                                     } else if (call.method == QLatin1String("remember")) {
                                         remembered_ << call.argumentMap().value(QStringLiteral("path")).toString();
                                         reply(platform::ChannelReply::success(remembered_.last()));
                                     } else {
                                         reply(platform::ChannelReply::success(QVariant()));
                                     }
                                 });
        // Drops the harness's fake transfer service; start() puts a ContextTransferService over
        // `context_` in its place.
        h.transfer.reset();
    }
    // Kills every sender still running and waits for each to end before the process-wide
    // TransferServer is restarted, so no sender is still connected during the restart.
    ~OverServer() override {
        for (auto &sender : senders_) {
            sender->kill();
            sender->waitForFinished(30'000);
        }
        testsupport::run(TransferServer::restart());
    }

    void start() {
        // The harness's services are copied with only the transfer service swapped for the real
        // one. The wait ends once a local peer identity exists and the server is listening, since
        // every test reads the server's port and fingerprint.
        HomeServices services = h.services();
        services.transfer = std::make_shared<ContextTransferService>(context_);
        h.home = detail::HomeControllers::make(services);
        h.home.startup->initState();
        ASSERT_TRUE(waitUntil([this] { return h.fields().localPeer && TransferServer::instance(); }));
    }
    detail::ReceivingController &receiving() { return *h.home.receiving; }
    // Where the received files land by default, under the test's Documents folder.
    QString receipts() const { return temp_.file(QStringLiteral("Documents/Quaylet Receipts")); }

    // Starts the sender harness on `path`; its state folder is kept between
    // runs, as the app's own preferences are.
    QProcess &send(const QString &path) {
        // The server's current port and fingerprint are read at each call, so a send made after
        // receiving was switched back on reaches the new server.
        const auto server = TransferServer::instance();
        auto process = std::make_unique<QProcess>();
        // Merged channels let a failing test print everything the sender wrote, through readAll.
        process->setProcessChannelMode(QProcess::MergedChannels);
        // The `--state` folder is the same for every send in a test. A second send of the same
        // file can therefore resume where a killed one stopped.
        process->start(senderProgram(), {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                         QString::number(server->port()), QStringLiteral("--fingerprint"),
                                         server->fingerprint(), QStringLiteral("--state"), temp_.file(QStringLiteral("sender")),
                                         QStringLiteral("--no-checksum"), QStringLiteral("--quiet"), path});
        // Each process is kept here so the destructor can kill it; the unique_ptr keeps the
        // returned reference valid while the vector grows.
        senders_.push_back(std::move(process));
        return *senders_.back();
    }
    std::shared_ptr<TransferItem> onlyRow() const {
        // Answers null unless there is exactly one transfer row, so tests built on it also prove
        // that no duplicate row appeared.
        return h.fields().transfers.size() == 1 ? h.fields().transfers.first() : nullptr;
    }
    bool rowIs(TransferStatus status) const {
        const auto row = onlyRow();
        return row && row->status == status;
    }
    bool listed(const QString &relativePath, qint64 size) const {
        // A received file counts only when both its relative path and its size match.
        return std::any_of(h.fields().receivedFiles.cbegin(), h.fields().receivedFiles.cend(), [&](const LocalFile &f) {
            return f.relativePath == relativePath && f.size == size;
        });
    }

    testsupport::TempDir temp_;
    platform::MemoryPreferences preferences_;
    platform::MethodChannels channels_;
    platform::MemoryCredentialStore credentials_;
    platform::FixedNetworkInterfaces interfaces_;
    TransferContext context_;
    // What the host answers to "choose"; a test sets it before asking for a folder change.
    QVariant choice_;
    QStringList remembered_; // the folders the host was asked to remember
    // Only the harness's fakes for dialogs and clock stay in use; its transfer fake was released
    // in the constructor.
    Harness h;
    std::vector<std::unique_ptr<QProcess>> senders_;
};

TEST_F(OverServer, SentFileEndsAsACompleteRowAndIsListed) {
    if (senderProgram().isEmpty()) GTEST_SKIP() << "the sender harness is not built";
    start();
    // 300,000 bytes of 'n'; the row must end complete with the file listed at that size.
    testsupport::writeFile(temp_.file(QStringLiteral("out/note.txt")), QByteArray(300'000, 'n'));
    QProcess &sender = send(temp_.file(QStringLiteral("out/note.txt")));
    ASSERT_TRUE(waitUntil([&] { return rowIs(TransferStatus::complete) && listed("Sender harness/note.txt", 300'000); }));
    EXPECT_EQ(onlyRow()->title, QStringLiteral("note.txt"));
    // Progress is exactly 1 only once the row is complete.
    EXPECT_EQ(onlyRow()->progress, 1);
    ASSERT_TRUE(sender.waitForFinished(30'000));
    EXPECT_EQ(sender.exitCode(), 0);
}

TEST_F(OverServer, SenderKilledMidFileFailsItsRowAndSendingAgainCompletesIt) {
    if (senderProgram().isEmpty()) GTEST_SKIP() << "the sender harness is not built";
    start();
    // 256 MiB, large enough that the upload is still running when the test sees the transferring
    // row and kills the sender.
    const qint64 size = 256LL * 1024 * 1024;
    makeSparseFile(temp_.file(QStringLiteral("out/big.bin")), size);
    QProcess &first = send(temp_.file(QStringLiteral("out/big.bin")));
    ASSERT_TRUE(waitUntil([&] { return rowIs(TransferStatus::transferring); })) << first.readAll().toStdString();
    first.kill();
    ASSERT_TRUE(waitUntil([&] { return rowIs(TransferStatus::failed); })) << "the cut upload ends its row";
    // The row keeps the bytes that reached the server before the cut, which must be fewer than the
    // whole file.
    const qint64 held = onlyRow()->transferredBytes;
    EXPECT_LT(held, size);

    // Same file and same sender state folder. onlyRow in the wait below also proves no second row
    // was made.
    send(temp_.file(QStringLiteral("out/big.bin")));
    ASSERT_TRUE(waitUntil([&] { return rowIs(TransferStatus::complete) && listed("Sender harness/big.bin", size); }))
        << "the same row continues from where the first run stopped";
}

TEST_F(OverServer, SwitchingOffMidUploadFailsTheRowAndClosesThePortUntilSwitchedOn) {
    if (senderProgram().isEmpty()) GTEST_SKIP() << "the sender harness is not built";
    start();
    makeSparseFile(temp_.file(QStringLiteral("out/big.bin")), 256LL * 1024 * 1024);
    // The port is read before switching off, because afterwards there is no server instance to
    // ask.
    const quint16 port = TransferServer::instance()->port();
    QProcess &sender = send(temp_.file(QStringLiteral("out/big.bin")));
    ASSERT_TRUE(waitUntil([&] { return rowIs(TransferStatus::transferring); }));

    // Each check after this call holds as soon as the toggle's task has run: the switch is off,
    // the incoming row has failed, the server is gone and its port refuses connections.
    testsupport::run(receiving().toggleReceiving());
    EXPECT_FALSE(h.fields().receiving);
    EXPECT_TRUE(rowIs(TransferStatus::failed));
    EXPECT_EQ(TransferServer::instance(), nullptr);
    EXPECT_FALSE(acceptsConnections(port));
    ASSERT_TRUE(sender.waitForFinished(60'000));
    // The sender's upload was cut, so it must exit with a failing code.
    EXPECT_NE(sender.exitCode(), 0);
    // Chunk events sent before the stop may still arrive; the row stays failed.
    QCoreApplication::processEvents();
    h.settle();
    EXPECT_TRUE(rowIs(TransferStatus::failed));

    // Switching on makes a new server, whose port can differ from the old one, so it is read
    // again.
    testsupport::run(receiving().toggleReceiving());
    EXPECT_TRUE(h.fields().receiving);
    ASSERT_NE(TransferServer::instance(), nullptr);
    EXPECT_TRUE(acceptsConnections(TransferServer::instance()->port()));
}

// An upload that the test holds open after its first bytes.
class HeldUpload {
public:
    HeldUpload(quint16 port, const QString &fingerprint, qint64 size)
        : client_(platform::HttpsClientOptions{.acceptCertificate = platform::pinnedCertificate(fingerprint)}), size_(size) {
        const auto url = [port](const QString &path) { return platform::httpsUrl(QStringLiteral("127.0.0.1"), port, path); };
        const nlohmann::ordered_json session = {
            {"sessionId", "held"},
            {"files", {{{"fileId", "f1"}, {"fileName", "held.bin"}, {"sizeBytes", size}}}}};
        opened_ = testsupport::run(client_.request("POST", url(QStringLiteral("/api/session")),
                                                   {{"content-type", "application/json"}},
                                                   QByteArray::fromStdString(session.dump())))
                      .status;
        platform::StreamedBody body;
        body.length = size;
        // Feeds the body in chunks of at most 64 KiB of 'h'. After the first chunk it answers an
        // empty array until finish() releases it, which holds the upload open on the server. For 1
        // MiB the first chunk is 65,536 bytes, and the 15 chunks after release complete it.
        body.nextChunk = [this]() -> std::optional<QByteArray> {
            if (sent_ >= size_) return std::nullopt;
            if (sent_ > 0 && !released_) return QByteArray(); // nothing ready: held
            const QByteArray chunk(int(std::min<qint64>(size_ - sent_, 64 * 1024)), 'h');
            sent_ += chunk.size();
            return chunk;
        };
        // Keeps the client's wake-up callback so finish() can tell the client that more body is
        // ready.
        body.whenReady = [this](std::function<void()> ready) { ready_ = std::move(ready); };
        // Offset 0: the upload starts at the first byte of the file.
        request_ = client_.sendStreamed("POST", url(QStringLiteral("/api/upload/held/f1")), {{"x-file-offset", "0"}},
                                        std::move(body));
    }
    int sessionStatus() const { return opened_; }
    // Lets the rest of the body go and answers the upload's status.
    int finish() {
        released_ = true;
        // The callback is taken out before it runs, so it runs at most once.
        if (ready_) std::exchange(ready_, {})();
        // Waits for the server's answer to the whole upload and returns its status.
        return testsupport::run(request_->response()).status;
    }

private:
    platform::HttpsClient client_;
    qint64 size_;
    qint64 sent_ = 0;
    // False until finish(); while false, nextChunk sends nothing after the first chunk.
    bool released_ = false;
    int opened_ = 0;
    std::function<void()> ready_;
    std::shared_ptr<platform::HttpsRequest> request_;
};

// A peer connected between two files holds nothing back; an upload whose
// bytes are still arriving holds the change for at most 10 s, after which it
// is refused and nothing changes: not the folder, not the host's choice, not
// the server.
TEST_F(OverServer, FolderChangeGoesPastAnIdleConnectionAndIsRefusedOverAnUploadStillOpen) {
    start();
    // A file already in the received folder, which a change that went through would carry to the
    // new folder.
    testsupport::writeFile(receipts() + QStringLiteral("/Bob/a.jpg"), "photo");
    const auto server = TransferServer::instance();
    HeldUpload upload(server->port(), server->fingerprint(), 1024 * 1024);
    ASSERT_EQ(upload.sessionStatus(), 201);
    // The server must count the held upload as running before the change is asked for.
    ASSERT_TRUE(waitUntil([&] { return server->runningUploads() == 1; }));
    choice_ = temp_.file(QStringLiteral("Elsewhere"));
    QCoro::Task<void> changing = receiving().chooseDesktopReceivedFolder();
    // Up to 44 steps of 250 ms of fake time, 11 s in all, which passes the 10 s the change may
    // wait. The loop stops early once the change has ended.
    for (int i = 0; i < 44 && !changing.isReady(); ++i) {
        QCoreApplication::processEvents();
        h.clock.advance(250ms);
    }
    ASSERT_TRUE(waitUntil([&] { return changing.isReady(); }));
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Wait for the current transfer to finish first."));
    // Still the same server instance: the change did not restart it and so did not cut the upload.
    EXPECT_EQ(TransferServer::instance(), server) << "the upload was not cut";
    EXPECT_TRUE(remembered_.isEmpty());
    EXPECT_FALSE(preferences_.containsKey(QStringLiteral("desktop_received_folder")));
    EXPECT_TRUE(QFileInfo::exists(receipts() + QStringLiteral("/Bob/a.jpg")));
    // Released after the refusal, the held upload still completes on the server that was kept.
    EXPECT_EQ(upload.finish(), 200);
    ASSERT_TRUE(waitUntil([&] {
        const QList<LocalFile> &files = h.fields().receivedFiles;
        return std::any_of(files.cbegin(), files.cend(), [this](const LocalFile &f) {
            return f.name == QLatin1String("held.bin") && f.path.startsWith(receipts() + QLatin1Char('/'));
        });
    })) << "it landed in the folder in use, and was listed at once";

    // A connection that sends nothing: the server counts it as open, but it is no upload.
    QTcpSocket idle;
    idle.connectToHost(QStringLiteral("127.0.0.1"), server->port());
    ASSERT_TRUE(idle.waitForConnected(5000));
    ASSERT_TRUE(waitUntil([&] { return server->openConnections() > 0; }));
    ASSERT_EQ(server->runningUploads(), 0);
    // With no upload running, the change goes through at once: the host remembers the folder, the
    // file is carried, and the server serves the new root.
    QCoro::Task<void> again = receiving().chooseDesktopReceivedFolder();
    ASSERT_TRUE(waitUntil([&] { return again.isReady(); })) << "nothing waits for an idle connection";
    h.settle();
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Received files will be stored in ") + choice_.toString() + ".");
    EXPECT_EQ(remembered_, QStringList{choice_.toString()});
    EXPECT_EQ(testsupport::readFile(choice_.toString() + QStringLiteral("/Bob/a.jpg")), "photo");
    EXPECT_EQ(TransferServer::instance()->root(), choice_.toString());
}

// A folder change on real folders: the same folder through a link renames
// nothing; a folder on another file system receives copies of everything.
TEST_F(OverServer, FolderChangeThroughALinkOrOntoAnotherFileSystem) {
    start();
    testsupport::writeFile(receipts() + QStringLiteral("/Bob/a.jpg"), "photo");
    // A link named "link" that points to the received folder itself.
    ASSERT_EQ(::symlink(QFile::encodeName(receipts()).constData(), QFile::encodeName(temp_.file("link")).constData()), 0);
    choice_ = temp_.file(QStringLiteral("link"));
    testsupport::run(receiving().chooseDesktopReceivedFolder());
    h.settle();
    // Choosing the folder through its link left the folder holding just "Bob"; nothing was moved
    // or renamed.
    EXPECT_EQ(QDir(receipts()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Bob"});
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Received files will be stored in ") + temp_.file("link") + ".");
    ASSERT_NE(TransferServer::instance(), nullptr) << "receiving is on again";

    struct stat tempStatus {}, shmStatus {};
    // /dev/shm is used as the second file system when it lies on another device than the test's
    // temporary folder.
    QTemporaryDir other(QStringLiteral("/dev/shm/quaylet-folder-XXXXXX"));
    // Skips when either stat fails, when both lie on the same device, or when the temporary folder
    // could not be made, since the copy path would then not be exercised.
    if (::stat(QFile::encodeName(temp_.path()).constData(), &tempStatus) != 0 || ::stat("/dev/shm", &shmStatus) != 0 ||
        tempStatus.st_dev == shmStatus.st_dev || !other.isValid()) {
        GTEST_SKIP() << "no second file system (/dev/shm)";
    }
    // A subfolder that does not exist yet; the change makes it.
    choice_ = other.path() + QStringLiteral("/In");
    testsupport::run(receiving().chooseDesktopReceivedFolder());
    h.settle();
    // The file is copied across file systems and is no longer in the old folder. It is listed by
    // its path relative to the new root, with its 5 bytes.
    EXPECT_EQ(testsupport::readFile(other.path() + QStringLiteral("/In/Bob/a.jpg")), "photo");
    EXPECT_FALSE(QFileInfo::exists(receipts() + QStringLiteral("/Bob/a.jpg")));
    EXPECT_EQ(h.dialogs->notes.last(), QStringLiteral("Received files will be stored in ") + other.path() + "/In.");
    EXPECT_TRUE(listed("Bob/a.jpg", 5));
    EXPECT_EQ(TransferServer::instance()->root(), other.path() + QStringLiteral("/In"));
}

} // namespace
