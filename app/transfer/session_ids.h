#pragma once

#include <QString>

namespace platform {
class Clock;
}

namespace quaylet::detail {

// A session id no other sender makes, nor anyone guesses: the time in
// microseconds in base 36, "-", and 128 random bits in hexadecimal.
QString newSessionId(const platform::Clock &clock);

} // namespace quaylet::detail
