#pragma once

#include <QString>

namespace platform {

// The oldest error OpenSSL queued on this thread, as its text, or `whenNone`
// when there is none; the queue is cleared either way.
QString takeOpenSslError(const QString &whenNone);

} // namespace platform
