// Pictures of the received-files browser: decoded scaled on a worker, cached,
// never asked twice when they cannot be decoded.
#include "app/screens/received_previews.h"
#include "tests/support/test_support.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>

using namespace quaylet;

namespace {

// Builds a LocalFile from a path on disk. The file name fills both the first and third fields, and
// the size and modification time come from QFileInfo.
LocalFile at(const QString &path) {
    const QFileInfo info(path);
    return LocalFile{info.fileName(), path, info.fileName(), info.size(), info.lastModified()};
}

// Spins the event loop in 20 ms slices until no decode is running, so that finished work can
// report back on this thread. It returns false after 30 seconds instead of hanging the test.
bool waitIdle(ReceivedPreviews &previews) {
    QElapsedTimer guard;
    guard.start();
    while (previews.running() > 0) {
        if (guard.elapsed() > 30'000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(ReceivedPreviews, LargePicturesBecomeSmallSquaresAndBrokenOnesAreAskedOnce) {
    testsupport::TempDir dir;
    // At 3000×2000 the picture is far larger than edge and has a 3:2 shape, so the edge×edge
    // result checked below shows both scaling down and a square crop.
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    ASSERT_TRUE(big.save(dir.file("big.jpg"), "JPG"));
    testsupport::writeFile(dir.file("broken.png"), "not a picture");
    testsupport::writeFile(dir.file("notes.txt"), "text");

    ReceivedPreviews previews;
    QSignalSpy ready(&previews, &ReceivedPreviews::ready);
    EXPECT_EQ(previews.preview(at(dir.file("big.jpg"))), nullptr) << "asked for, not there yet";
    EXPECT_EQ(previews.preview(at(dir.file("broken.png"))), nullptr);
    EXPECT_EQ(previews.preview(at(dir.file("notes.txt"))), nullptr);
    // Checked right after three requests, while work may still be queued behind the cap.
    EXPECT_LE(previews.running(), ReceivedPreviews::maxRunning);
    ASSERT_TRUE(waitIdle(previews));
    // The broken PNG counts as one of the two, so a decode that fails still reports; the text file
    // starts no work.
    EXPECT_EQ(ready.count(), 2) << "only pictures are decoded";

    const ReceivedPreview *shown = previews.preview(at(dir.file("big.jpg")));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->image.size(), QSize(ReceivedPreviews::edge, ReceivedPreviews::edge));
    // A second request for the broken file returns nullptr again and leaves running at 0, so the
    // failure has been remembered.
    EXPECT_EQ(previews.preview(at(dir.file("broken.png"))), nullptr);
    EXPECT_EQ(previews.running(), 0) << "a picture that failed is not decoded again";
}

// A frame source for the video test: it records each path it is asked for and answers the given
// JPEG with a duration of 65 seconds. The unnamed QString is ignored.
QCoro::Task<std::optional<VideoFrame>> frameOf(QByteArray jpeg, QString, QStringList *asked, QString path) {
    *asked << path;
    co_return VideoFrame{jpeg, std::chrono::milliseconds(65'000)};
}

TEST(ReceivedPreviews, VideosShowTheirFrameWithItsDuration) {
    QImage still(320, 180, QImage::Format_RGB32);
    still.fill(Qt::darkRed);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    still.save(&buffer, "JPG");
    QStringList asked;
    ReceivedPreviews previews;
    // The lambda copies the JPEG and captures asked by reference, so asked must outlive any
    // request previews makes.
    previews.setVideoFrameSource([jpeg, &asked](QString path) { return frameOf(jpeg, {}, &asked, path); });
    const LocalFile clip{QStringLiteral("clip.mov"), QStringLiteral("/r/clip.mov"), QStringLiteral("clip.mov"), 10,
                         QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)};
    EXPECT_EQ(previews.preview(clip), nullptr);
    // A second request before the first finishes must not start another one; the single path in
    // asked shows it.
    EXPECT_EQ(previews.preview(clip), nullptr);
    ASSERT_TRUE(waitIdle(previews));
    const ReceivedPreview *shown = previews.preview(clip);
    ASSERT_NE(shown, nullptr);
    // The 320×180 still comes back square.
    EXPECT_EQ(shown->image.width(), shown->image.height());
    EXPECT_EQ(shown->duration, std::chrono::milliseconds(65'000));
    EXPECT_EQ(asked, QStringList{"/r/clip.mov"}) << "one request per file";
}

} // namespace
