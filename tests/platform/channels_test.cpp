/*
 * Tests for named method channels. A handler registered for a channel name on the host side
 * answers each call through a reply sink. invokeMethod returns an awaitable result that the test
 * support's run drives to completion: a success reply yields its value, an error reply throws
 * ChannelError with code, message and details, and a notImplemented reply, an unregistered channel
 * or the other side all throw MissingHandlerError.
 */
#include "platform/channels.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

#include <QTimer>

using namespace platform;
using testsupport::run;

TEST(MethodChannels, RepliesReachTheCallerByKind) {
    MethodChannels channels;
    // One handler serves four cases: an immediate success, an error carrying details, a reply sent
    // later from a timer, and notImplemented for anything else.
    channels.setHostHandler("quaylet/test", [](const MethodCall &call, ReplySink reply) {
        if (call.method == "echo") {
            reply(ChannelReply::success(call.argumentMap().value("x")));
        } else if (call.method == "fail") {
            reply(ChannelReply::error("receiving_folder", "no access", QVariantMap{{"k", 1}}));
        } else if (call.method == "later") {
            // The sink is copied into the timer callback, so the call completes after the handler
            // itself has returned.
            QTimer::singleShot(5, [reply] { reply(ChannelReply::success(42)); });
        } else {
            reply(ChannelReply::notImplemented());
        }
    });

    EXPECT_EQ(run(channels.invokeMethod("quaylet/test", "echo", QVariantMap{{"x", "hi"}})).toString(), "hi");
    EXPECT_EQ(run(channels.invokeMethod("quaylet/test", "later")).toInt(), 42);
    try {
        run(channels.invokeMethod("quaylet/test", "fail"));
        FAIL();
    } catch (const ChannelError &e) {
        EXPECT_EQ(e.code(), "receiving_folder");
        EXPECT_EQ(e.message(), "no access");
        EXPECT_EQ(e.details().toMap().value("k").toInt(), 1);
    }
    EXPECT_THROW(run(channels.invokeMethod("quaylet/test", "other")), MissingHandlerError);
    EXPECT_THROW(run(channels.invokeMethod("quaylet/none", "echo")), MissingHandlerError);
    // Only a host handler is registered for this channel, so a call directed to the app side finds
    // none.
    EXPECT_THROW(run(channels.invoke(MethodChannels::Side::app, "quaylet/test", "echo")), MissingHandlerError);
}

TEST(MethodChannels, ArgumentsThatAreNotAMapReadAsEmpty) {
    // A list or an empty QVariant yields an empty map rather than an error.
    EXPECT_TRUE((MethodCall{"m", QVariantList{1, 2}}.argumentMap().isEmpty()));
    EXPECT_TRUE((MethodCall{"m", QVariant()}.argumentMap().isEmpty()));
    EXPECT_EQ((MethodCall{"m", QVariantMap{{"a", 1}}}.argumentMap().size()), 1);
}

TEST(MethodChannels, OnlyTheFirstReplyCounts) {
    MethodChannels channels;
    channels.setHostHandler("c", [](const MethodCall &, ReplySink reply) {
        // The second reply is ignored and the caller sees 1.
        reply(ChannelReply::success(1));
        reply(ChannelReply::success(2));
    });
    EXPECT_EQ(run(channels.invokeMethod("c", "m")).toInt(), 1);
}
