/*
 * Takes the oldest queued OpenSSL error, clears the rest of the queue, and returns that error's
 * text.
 */
#include "platform/openssl_error.h"

#include <openssl/err.h>

namespace platform {

QString takeOpenSslError(const QString &whenNone) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return whenNone;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace platform
