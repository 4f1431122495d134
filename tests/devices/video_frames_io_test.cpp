/*
 * Tests the video frame reader and the incoming-share source. readVideoFrameFromPlatform sends one
 * "frame" call over videoChannel, and parseVideoFrame reads its answer strictly. A failed or
 * missing channel gives nullopt, but a successful answer that is not a map throws FormatError.
 * takeInitialSharedFiles never yields files.
 */
#include "app/devices/incoming_share_io.h"
#include "app/devices/video_frames_io.h"
#include "platform/channels.h"
#include "platform/errors.h"
#include "tests/devices/fake_host.h"
#include "tests/support/test_support.h"

using namespace quaylet;
using platform::ChannelReply;
using platform::MethodCall;
using testsupport::FakeHostChannel;
using testsupport::run;

TEST(VideoFrames, AsksForThePathAtPreviewWidth) {
    platform::MethodChannels channels;
    FakeHostChannel host(channels, videoChannel);
    host.answerWith(QVariantMap{{"bytes", QByteArray("jpeg")}, {"durationMs", qint64(10000)}});
    const auto frame = run(readVideoFrameFromPlatform(channels, "/r/clip.mp4"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, (VideoFrame{"jpeg", std::chrono::milliseconds(10000)}));
    ASSERT_EQ(host.calls.size(), 1);
    EXPECT_EQ(host.calls[0].method, "frame");
    // The request carries the file path and a fixed width of 320.
    EXPECT_EQ(host.calls[0].arguments.toMap(), (QVariantMap{{"path", "/r/clip.mp4"}, {"width", qint64(320)}}));
}

TEST(VideoFrames, AnswersAreReadStrictly) {
    // "bytes" must be a QByteArray, so a missing value or text gives nullopt. A duration that is
    // absent, negative or fractional becomes zero and still keeps the frame.
    const std::vector<std::tuple<const char *, QVariant, std::optional<VideoFrame>>> cases = {
        {"null", QVariant(), std::nullopt},
        {"duration 0", QVariantMap{{"bytes", QByteArray("j")}, {"durationMs", qint64(0)}}, VideoFrame{"j", {}}},
        {"no duration", QVariantMap{{"bytes", QByteArray("j")}}, VideoFrame{"j", {}}},
        {"negative duration", QVariantMap{{"bytes", QByteArray("j")}, {"durationMs", qint64(-5)}}, VideoFrame{"j", {}}},
        {"fractional duration", QVariantMap{{"bytes", QByteArray("j")}, {"durationMs", 1500.5}}, VideoFrame{"j", {}}},
        {"duration without bytes", QVariantMap{{"durationMs", qint64(3000)}}, std::nullopt},
        {"bytes as text", QVariantMap{{"bytes", "j"}, {"durationMs", qint64(3000)}}, std::nullopt},
    };
    for (const auto &[name, answer, expected] : cases) {
        EXPECT_EQ(parseVideoFrame(answer), expected) << name;
    }
}

TEST(VideoFrames, ChannelFailuresGiveNoneButABadAnswerIsPassedOn) {
    platform::MethodChannels channels;
    // With no handler registered for videoChannel, the reader gives nullopt rather than throwing.
    EXPECT_EQ(run(readVideoFrameFromPlatform(channels, "/r/a.mp4")), std::nullopt);

    FakeHostChannel host(channels, videoChannel);
    host.answer = [](const MethodCall &) { return ChannelReply::error("video", "broken"); };
    EXPECT_EQ(run(readVideoFrameFromPlatform(channels, "/r/a.mp4")), std::nullopt);
    host.answer = [](const MethodCall &) { return ChannelReply::notImplemented(); };
    EXPECT_EQ(run(readVideoFrameFromPlatform(channels, "/r/a.mp4")), std::nullopt);

    // These successful answers are not maps (raw bytes, a list, a string), and each makes the
    // reader throw FormatError instead of giving nullopt.
    for (const QVariant &answer : {QVariant(QByteArray("jpeg")), QVariant(QVariantList{}), QVariant("x")}) {
        host.answerWith(answer);
        EXPECT_THROW(run(readVideoFrameFromPlatform(channels, "/r/a.mp4")), platform::FormatError);
    }
}

TEST(IncomingShare, NothingIsEverSharedIn) {
    // A second call is also empty, so nothing is held back to be taken later.
    EXPECT_TRUE(run(takeInitialSharedFiles()).isEmpty());
    EXPECT_TRUE(run(takeInitialSharedFiles()).isEmpty());
}
