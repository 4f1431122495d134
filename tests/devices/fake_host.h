/*
 * Test double for a host-side method channel. The constructor registers a handler under the given
 * name that appends each incoming call to `calls` and replies through `answer`, or with an empty
 * success when `answer` is unset. The destructor registers an empty handler under the same name.
 */
#pragma once

#include "platform/channels.h"

#include <QList>
#include <QVariant>
#include <functional>

namespace testsupport {

// One host channel whose answers the test scripts, recording every call.
class FakeHostChannel {
public:
    using Answer = std::function<platform::ChannelReply(const platform::MethodCall &)>;

    FakeHostChannel(platform::MethodChannels &channels, QString name) : channels_(channels), name_(std::move(name)) {
        channels_.setHostHandler(name_, [this](const platform::MethodCall &call, platform::ReplySink reply) {
            calls.append(call);
            reply(answer ? answer(call) : platform::ChannelReply::success());
        });
    }
    ~FakeHostChannel() { channels_.setHostHandler(name_, {}); }

    void answerWith(QVariant value) {
        answer = [value](const platform::MethodCall &) { return platform::ChannelReply::success(value); };
    }

    int countOf(const QString &method) const {
        int n = 0;
        // A bool adds as 0 or 1, so this counts the recorded calls whose method name matches
        // exactly.
        for (const auto &call : calls) n += call.method == method;
        return n;
    }

    Answer answer;
    QList<platform::MethodCall> calls;

private:
    platform::MethodChannels &channels_;
    QString name_;
};

} // namespace testsupport
