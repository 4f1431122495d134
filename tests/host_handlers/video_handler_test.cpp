#include "platform/channels.h"
#include "platform/errors.h"
#include "platform/host_handlers/video_handler.h"
#include "tests/support/test_support.h"

#include <QImage>
#include <QTcpServer>
#include <sys/stat.h>

using namespace platform;
using testsupport::run;
using testsupport::TempDir;

namespace {

QString fixture(const QString &name) { return QStringLiteral(QUAYLET_SOURCE_DIR "/tests/fixtures/video/") + name; }

struct VideoHandlerFixture : ::testing::Test {
    MethodChannels channels;

    explicit VideoHandlerFixture(VideoDecodeLimits limits = {}) {
        channels.setHostHandler(videoChannelName, makeVideoHandler(limits));
    }
    QVariant frame(QVariant arguments, QString method = "frame") {
        return run(channels.invokeMethod(videoChannelName, method, std::move(arguments)));
    }
    QVariant frame(const QString &path, std::optional<qint64> width = std::nullopt) {
        QVariantMap arguments{{"path", path}};
        if (width) arguments.insert("width", *width);
        return frame(QVariant(arguments));
    }
};

QImage decoded(const QVariant &answer) {
    return QImage::fromData(answer.toMap().value("bytes").toByteArray(), "JPEG");
}

// Colour class of a pixel, robust to JPEG and YUV rounding.
char colourAt(const QImage &image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return 'r';
    if (c.green() > 180 && c.red() < 90 && c.blue() < 90) return 'g';
    if (c.blue() > 180 && c.red() < 90 && c.green() < 90) return 'b';
    return '?';
}

} // namespace

TEST_F(VideoHandlerFixture, TakesTheFrameAtHalfTheDurationFittedAndAsJpeg) {
    struct Case {
        std::optional<qint64> width;
        QSize size;
    };
    // The clip is 96x54: never enlarged, and scaled down to fit a smaller square.
    for (const Case &c : {Case{std::nullopt, {96, 54}}, Case{48, {48, 27}}, Case{0, {96, 54}}, Case{1000, {96, 54}}}) {
        SCOPED_TRACE(c.width.value_or(-1));
        const QVariant answer = frame(fixture("colours.mp4"), c.width);
        ASSERT_EQ(answer.typeId(), QMetaType::QVariantMap);
        EXPECT_EQ(answer.toMap().value("durationMs"), QVariant(qint64(3000)));
        EXPECT_TRUE(answer.toMap().value("bytes").toByteArray().startsWith("\xff\xd8"));
        const QImage image = decoded(answer);
        ASSERT_EQ(image.size(), c.size);
        // Red for the first second, green for the second, blue for the third.
        EXPECT_EQ(colourAt(image, image.width() / 2, image.height() / 2), 'g');
    }
}

TEST_F(VideoHandlerFixture, AppliesTheStoredRotation) {
    const QImage image = decoded(frame(fixture("rotated.mp4"), 320));
    ASSERT_EQ(image.size(), QSize(54, 96));
    EXPECT_EQ(colourAt(image, 27, 10), 'b');
    EXPECT_EQ(colourAt(image, 27, 85), 'r');
}

TEST_F(VideoHandlerFixture, AnswersNullWithoutAPictureOrAFile) {
    const TempDir dir;
    testsupport::writeFile(dir.file("not-a-video.mp4"), "plain text, not a container");
    ASSERT_EQ(::mkfifo(dir.file("pipe.mp4").toUtf8().constData(), 0600), 0);
    const std::vector<std::pair<const char *, QVariant>> cases = {
        {"sound only", QVariantMap{{"path", fixture("audio-only.m4a")}}},
        {"not a video", QVariantMap{{"path", dir.file("not-a-video.mp4")}}},
        {"a folder", QVariantMap{{"path", dir.path()}}},
        {"a pipe nobody writes to", QVariantMap{{"path", dir.file("pipe.mp4")}}},
        {"missing file", QVariantMap{{"path", dir.file("gone.mp4")}}},
        {"empty path", QVariantMap{{"path", ""}}},
        {"path not text", QVariantMap{{"path", QByteArray(fixture("colours.mp4").toUtf8())}}},
        {"no path", QVariantMap{{"width", qint64(320)}}},
        {"arguments a list", QVariantList{fixture("colours.mp4")}},
        {"no arguments", QVariant()},
    };
    for (const auto &[name, arguments] : cases) {
        EXPECT_TRUE(frame(arguments).isNull()) << name;
    }
}

TEST_F(VideoHandlerFixture, OtherMethodsAreNotImplemented) {
    for (const char *method : {"Frame", "duration", ""}) {
        EXPECT_THROW(frame(QVariantMap{{"path", fixture("colours.mp4")}}, method), MissingHandlerError) << method;
    }
}

// A received playlist names network addresses; reading it as a video must never
// reach them, whatever the file is called.
TEST_F(VideoHandlerFixture, APlaylistNeverMakesAConnection) {
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    QByteArray playlist = testsupport::readFile(fixture("playlist.m3u8"));
    playlist.replace("LISTENER_PORT", QByteArray::number(listener.serverPort()));
    const TempDir dir;
    for (const char *name : {"received.m3u8", "received.mp4", "received.ts"}) {
        testsupport::writeFile(dir.file(name), playlist);
        EXPECT_TRUE(frame(dir.file(name)).isNull()) << name;
    }
    // A connection would have been taken into the backlog before the answers came.
    EXPECT_FALSE(listener.waitForNewConnection(0));
    EXPECT_FALSE(listener.hasPendingConnections());
}

// Nor may it make the decoder read some other file of this computer. (A live
// playlist, without an end tag: a decoder that accepted it would take its first
// frame at once, so the test sees the fault.)
TEST_F(VideoHandlerFixture, APlaylistNeverOpensAnotherFile) {
    const TempDir dir;
    const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3.0,\n" +
                                fixture("colours.mp4").toUtf8() + "\n";
    for (const char *name : {"received.m3u8", "received.mp4"}) {
        testsupport::writeFile(dir.file(name), playlist);
        EXPECT_TRUE(frame(dir.file(name)).isNull()) << name;
    }
}

TEST_F(VideoHandlerFixture, SeveralFramesAtOnceAreEachAnsweredOnce) {
    std::vector<QCoro::Task<QVariant>> calls;
    for (int i = 0; i < 6; ++i) {
        const char *name = i % 2 ? "rotated.mp4" : "colours.mp4";
        calls.push_back(channels.invokeMethod(videoChannelName, "frame", QVariantMap{{"path", fixture(name)}}));
    }
    for (int i = 0; i < 6; ++i) {
        const QImage image = decoded(run(std::move(calls[i])));
        EXPECT_EQ(image.size(), i % 2 ? QSize(54, 96) : QSize(96, 54));
    }
}

struct TightLimits : VideoHandlerFixture, ::testing::WithParamInterface<VideoDecodeLimits> {
    TightLimits() : VideoHandlerFixture(GetParam()) {}
};

// A file that would take too long or too much memory gets no frame.
TEST_P(TightLimits, RefuseTheFrame) { EXPECT_TRUE(frame(fixture("colours.mp4")).isNull()); }

INSTANTIATE_TEST_SUITE_P(Limits, TightLimits,
                         ::testing::Values(VideoDecodeLimits{std::chrono::milliseconds(0), 8192LL * 4320},
                                           VideoDecodeLimits{std::chrono::milliseconds(15000), 96 * 54 - 1}));
