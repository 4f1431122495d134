#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// A self-signed certificate and its key, made with OpenSSL for tests.
struct TestCertificate {
    QByteArray certificatePem;
    QByteArray privateKeyPem;
    QString fingerprint; // lower-case hex SHA-256 of the DER certificate
};

// Made once per process per index, so tests can ask for two different ones.
const TestCertificate &testCertificate(int index = 0);

} // namespace testsupport
