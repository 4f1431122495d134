/*
 * Routes named method calls to per-side handler tables and turns a handler's callback reply into a
 * coroutine result. invoke looks the handler up, posts it to the event loop with a one-shot reply
 * sink, suspends on a Completer, and then maps the reply's kind to a value or an exception.
 */
#include "platform/channels.h"

#include "platform/async.h"
#include "platform/errors.h"

#include <QTimer>

namespace platform {

QVariantMap MethodCall::argumentMap() const {
    // Any other stored type, a null QVariant included, yields an empty map instead of a conversion
    // attempt.
    if (arguments.typeId() != QMetaType::QVariantMap) return {};
    return arguments.toMap();
}

ChannelReply ChannelReply::success(QVariant value) {
    ChannelReply r;
    r.kind = Kind::success;
    r.value = std::move(value);
    return r;
}

ChannelReply ChannelReply::error(QString code, QString message, QVariant details) {
    ChannelReply r;
    r.kind = Kind::error;
    r.code = std::move(code);
    r.message = std::move(message);
    r.details = std::move(details);
    return r;
}

// A default-constructed reply already has kind notImplemented, which invoke reports as
// MissingHandlerError.
ChannelReply ChannelReply::notImplemented() { return ChannelReply{}; }

void MethodChannels::setHandler(Side side, const QString &channel, MethodHandler handler) {
    auto &table = handlers_[static_cast<int>(side)];
    // An empty function clears the channel, so hasHandler never reports an entry that cannot be
    // called.
    if (handler) {
        table.insert(channel, std::move(handler));
    } else {
        table.remove(channel);
    }
}

bool MethodChannels::hasHandler(Side side, const QString &channel) const {
    return handlers_[static_cast<int>(side)].contains(channel);
}

QCoro::Task<QVariant> MethodChannels::invoke(Side side, QString channel, QString method, QVariant arguments) {
    const auto handler = handlers_[static_cast<int>(side)].value(channel);
    if (!handler) throw MissingHandlerError(channel, method);

    Completer<ChannelReply> replied;
    MethodCall call{method, arguments};
    QTimer::singleShot(0, QCoreApplication::instance(), [handler, call, replied]() mutable {
        handler(call, [replied](ChannelReply reply) mutable { replied.complete(std::move(reply)); });
    });
    const ChannelReply reply = co_await replied;
    switch (reply.kind) {
    case ChannelReply::Kind::success:
        co_return reply.value;
    case ChannelReply::Kind::error:
        throw ChannelError(reply.code, reply.message, reply.details);
    case ChannelReply::Kind::notImplemented:
        break;
    }
    throw MissingHandlerError(channel, method);
}

} // namespace platform
