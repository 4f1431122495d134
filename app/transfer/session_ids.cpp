/*
 * Makes session ids from the clock's microseconds and 16 random bytes taken from OpenSSL; when
 * OpenSSL yields no random bytes, it throws rather than making a weaker id.
 */
#include "app/transfer/session_ids.h"

#include "platform/clock.h"
#include "platform/errors.h"

#include <QByteArray>
#include <openssl/rand.h>

namespace quaylet::detail {

QString newSessionId(const platform::Clock &clock) {
    unsigned char random[16];
    if (RAND_bytes(random, sizeof random) != 1) {
        throw platform::QuayletError(QStringLiteral("No random bytes for a session id."));
    }
    // Both parts contain only lowercase letters and digits, so the "-" is the only separator.
    return QString::number(clock.microsecondsSinceEpoch(), 36) + QLatin1Char('-') +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());
}

} // namespace quaylet::detail
