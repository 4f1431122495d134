#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Key and certificate work done with OpenSSL, kept apart from the storage rules.
namespace quaylet::detail {

struct GeneratedIdentity {
    QByteArray certificatePem;
    QByteArray privateKeyPem;
};

// A new 2048-bit RSA key and a self-signed certificate for "Quaylet-<deviceId>",
// valid from `now` for 3650 days, made through a signing request that carries
// the subjectAltName as a requested extension. Throws FormatError for a device
// id that a PrintableString cannot hold, QuayletError when OpenSSL fails.
GeneratedIdentity generateIdentity(const QString &deviceId, const QDateTime &now);

// The certificate as a PEM block whose base64 lines are joined by CRLF.
QByteArray certificatePemFromDer(const QByteArray &der);

// Checks that both PEM texts parse and that the key belongs to the certificate.
// Throws FormatError with a readable message.
void validateIdentity(const QByteArray &certificatePem, const QByteArray &privateKeyPem);

} // namespace quaylet::detail
