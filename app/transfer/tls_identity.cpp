/*
 * Keeps this device's TLS identity across starts, with the certificate in preferences and the
 * private key in the credential store. loadTlsIdentity reads both and moves a key left in a
 * preference into the store. When either part is absent or the long-lived marker is unset, it
 * makes a fresh pair through detail::generateIdentity. Every pair it answers, stored or new,
 * passes detail::validateIdentity before its fingerprint is taken.
 */
#include "app/transfer/tls_identity.h"

#include "app/transfer/tls_identity_openssl.h"
#include "platform/clock.h"
#include "platform/credentials.h"
#include "platform/errors.h"
#include "platform/file_hash.h"
#include "platform/preferences.h"

#include <QList>

namespace quaylet {
namespace {

const QString kCertificate = QStringLiteral("tls_cert");
const QString kLongLived = QStringLiteral("tls_long_lived");
const QString kLegacyKey = QStringLiteral("tls_key");
const QString kIssuedAt = QStringLiteral("tls_issued_at");

QString keyEntry() { return QString::fromLatin1(tlsKeyCredentialName); }

// True for a trimmed line such as "-----BEGIN CERTIFICATE-----": five dashes, the kind and a space
// at the start, and five dashes at the end.
bool isPemMarker(const QByteArray &line, const char *kind) {
    return line.startsWith(QByteArray("-----") + kind + ' ') && line.endsWith("-----");
}

} // namespace

QString certificateFingerprint(const QByteArray &certificatePem) {
    // Lines are split on LF, trimmed and stripped of blanks, so CRLF-joined text reduces to
    // marker, body lines, marker; any text before BEGIN or after END fails the marker test.
    QList<QByteArray> lines;
    for (const QByteArray &line : certificatePem.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty()) lines << trimmed;
    }
    if (lines.size() < 2 || !isPemMarker(lines.first(), "BEGIN") || !isPemMarker(lines.last(), "END")) {
        throw platform::FormatError(QStringLiteral("The TLS certificate is not a PEM block."));
    }
    QByteArray base64;
    // The base64 is every line between the first and the last; with exactly two lines it is empty,
    // and the check below rejects it.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) base64 += lines[i];
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) {
        throw platform::FormatError(QStringLiteral("The TLS certificate's PEM block is not valid base64."));
    }
    return platform::sha256Hex(decoded.decoded);
}

QCoro::Task<TlsIdentity> loadTlsIdentity(TransferContext ctx, QString deviceId) {
    platform::Preferences &preferences = *ctx.preferences;
    platform::CredentialStore &credentials = *ctx.credentials;

    std::optional<QString> certificate = preferences.getString(kCertificate);
    const bool longLived = preferences.getBool(kLongLived).value_or(false);
    std::optional<QString> key = co_await credentials.read(keyEntry());
    // A key already in the credential store wins; the legacy preference is copied only when the
    // store has none, and it is dropped either way.
    if (preferences.containsKey(kLegacyKey)) {
        const std::optional<QString> legacy = preferences.getString(kLegacyKey);
        if (!key && legacy) {
            co_await credentials.write(keyEntry(), *legacy);
            key = legacy;
        }
        // A refused removal is made again at the next start.
        preferences.remove(kLegacyKey);
    }

    if (!longLived) {
        // An identity from before certificates were long-lived is replaced once.
        preferences.setBool(kLongLived, true);
        key.reset();
        certificate.reset();
    }

    // Both parts are remade together, so a stored certificate is never paired with a newly made
    // key.
    if (!key || !certificate) {
        const platform::Clock &clock = ctx.clock ? *ctx.clock : platform::systemClock();
        const detail::GeneratedIdentity made = detail::generateIdentity(deviceId, clock.now());
        key = QString::fromUtf8(made.privateKeyPem);
        certificate = QString::fromUtf8(made.certificatePem);
        co_await credentials.write(keyEntry(), *key);
        // Peers pin this certificate: losing it to a power cut would unpair them all.
        preferences.setStringDurably(kCertificate, *certificate);
        // The durable write lands after every write before it, so a refused
        // marker shows now; unseen, it would have the next start replace this
        // identity too.
        if (!longLived && !preferences.getBool(kLongLived).value_or(false)) {
            throw platform::FileSystemError(QStringLiteral("Could not save the preference ") + kLongLived, QString());
        }
    }

    TlsIdentity identity{certificate->toUtf8(), key->toUtf8(), QString()};
    detail::validateIdentity(identity.certificatePem, identity.privateKeyPem);
    identity.fingerprint = certificateFingerprint(identity.certificatePem);
    co_return identity;
}

// kLongLived stays set, so the next load finds no key or certificate and makes a new pair without
// resetting the marker.
QCoro::Task<void> removeTlsIdentity(TransferContext ctx) {
    co_await ctx.credentials->remove(keyEntry());
    ctx.preferences->remove(kLegacyKey);
    ctx.preferences->remove(kCertificate);
    ctx.preferences->remove(kIssuedAt);
}

} // namespace quaylet
