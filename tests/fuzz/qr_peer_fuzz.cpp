// QrPeer::parse of an identity text (Bluetooth reads, sweep answers, pairing
// announcements, saved devices). Properties: it succeeds or fails with a format
// error, and what it accepts survives being saved: the encoded text parses back
// to the same identity.
#include "fuzz_support.h"

#include "app/transfer/qr_identity_io.h"
#include "platform/clock.h"
#include "platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const platform::FakeClock clock;
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    std::optional<quaylet::QrPeer> peer;
    try {
        peer = quaylet::QrPeer::parse(text, clock);
    } catch (const platform::FormatError &) {
        return 0;
    }
    FUZZ_CHECK(!peer->host().isEmpty() && peer->port() >= 1 && peer->port() <= 65535, "an accepted identity has no address");
    FUZZ_CHECK(!peer->candidateHosts().isEmpty(), "an accepted identity has no candidate host");
    const QString encoded = peer->encoded();
    std::optional<quaylet::QrPeer> again;
    try {
        again = quaylet::QrPeer::parse(encoded, clock);
    } catch (const platform::FormatError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        FUZZ_CHECK(false, "an accepted identity does not parse back from its own encoding");
    }
    FUZZ_CHECK(again->encoded() == encoded, "an identity changes when parsed back from its encoding");
    return 0;
}
