#pragma once

#include "app/transfer/transfer_context.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quaylet {

// The receiving server's TLS identity: the self-signed certificate, its private
// key, and the fingerprint peers pin.
struct TlsIdentity {
    QByteArray certificatePem; // base64 lines joined by CRLF
    QByteArray privateKeyPem;  // unencrypted PKCS #8
    QString fingerprint;       // lower-case hex SHA-256 of the certificate's DER bytes
};

// The name of the private key's entry in the credential store.
inline constexpr const char *tlsKeyCredentialName = "tls_private_key";

// Loads the stored identity, moving a key left in the "tls_key" preference into
// the credential store, and makes a new one when none is stored or the stored
// one predates "tls_long_lived". A stored certificate or key that does not parse
// fails with a FormatError and changes nothing.
QCoro::Task<TlsIdentity> loadTlsIdentity(TransferContext ctx, QString deviceId);

// Lower-case hex SHA-256 of the DER bytes inside a PEM block. Throws FormatError
// when the text is not one PEM block.
QString certificateFingerprint(const QByteArray &certificatePem);

// Removes the stored key and certificate; "tls_long_lived" stays.
QCoro::Task<void> removeTlsIdentity(TransferContext ctx);

} // namespace quaylet
