/*
 * Builds the texts of the error kinds and turns any exception into readable text; each error keeps
 * its message both as a QString and as UTF-8, so what() can hand out a pointer that lives as long
 * as the error.
 */
#include "platform/errors.h"

#include <cstring>

namespace platform {

// utf8_ is encoded from message_, which must stay declared first so it is filled before.
QuayletError::QuayletError(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8()) {}

MissingHandlerError::MissingHandlerError(const QString &channel, const QString &method)
    : QuayletError(QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel)) {}

StateError::StateError(const QString &message)
    : QuayletError(QStringLiteral("Bad state: ") + message) {}

QString describeError(const std::exception &error) {
    // Own errors give their QString directly, skipping a round trip through UTF-8.
    if (auto *own = dynamic_cast<const QuayletError *>(&error)) {
        return own->message();
    }
    return QString::fromUtf8(error.what());
}

QString describeError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return describeError(e);
    } catch (...) {
        // Thrown values not derived from std::exception carry no text.
        return QStringLiteral("Unknown error");
    }
}

QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace platform
