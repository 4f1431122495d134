#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

#include <qcoro/qcorotask.h>

namespace platform {

// Values carried by a channel: null (invalid QVariant), bool, qint64, double,
// QString, QByteArray, QVariantList and QVariantMap. They are copied across.
struct MethodCall {
    QString method;
    QVariant arguments;

    // The arguments as a map with text keys; anything else reads as an empty map.
    QVariantMap argumentMap() const;
};

struct ChannelReply {
    enum class Kind { success, error, notImplemented };

    Kind kind = Kind::notImplemented;
    QVariant value;
    QString code;
    QString message;
    QVariant details;

    static ChannelReply success(QVariant value = {});
    static ChannelReply error(QString code, QString message, QVariant details = {});
    static ChannelReply notImplemented();
};

// Answers a call exactly once; later calls of the same sink are ignored.
using ReplySink = std::function<void(ChannelReply)>;
using MethodHandler = std::function<void(const MethodCall &call, ReplySink reply)>;

// The named method channels between the application library and its host. The
// host side answers the application's calls ("quaylet/photos" and so on); the
// application side answers the few calls a host may make to it.
class MethodChannels {
public:
    enum class Side { host, app };

    void setHandler(Side side, const QString &channel, MethodHandler handler);
    void setHostHandler(const QString &channel, MethodHandler handler) { setHandler(Side::host, channel, std::move(handler)); }
    void setAppHandler(const QString &channel, MethodHandler handler) { setHandler(Side::app, channel, std::move(handler)); }
    bool hasHandler(Side side, const QString &channel) const;

    // Calls a method on the given side. The handler runs from the event loop after
    // the caller has suspended. Succeeds with the reply's value; a channel error
    // throws ChannelError; no handler or a not-implemented answer throws
    // MissingHandlerError.
    QCoro::Task<QVariant> invoke(Side side, QString channel, QString method, QVariant arguments = {});

    // The application's calls to the host.
    QCoro::Task<QVariant> invokeMethod(QString channel, QString method, QVariant arguments = {}) {
        return invoke(Side::host, std::move(channel), std::move(method), std::move(arguments));
    }

private:
    QHash<QString, MethodHandler> handlers_[2];
};

} // namespace platform
