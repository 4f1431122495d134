/*
 * Makes self-signed RSA certificates with OpenSSL for tests and keeps one per index for the life
 * of the process. testCertificate looks the index up in a static map and calls make only on the
 * first request, so later calls return the same key, PEM text and fingerprint. make generates a
 * 2048-bit key, fills a version 3 certificate valid from an hour ago for a year, signs it with
 * SHA-256 and writes the certificate and the key to PEM through memory BIOs, which bioText copies
 * out.
 */
#include "tests/transfer_client/test_certificate.h"

#include "platform/https_client.h"

#include <QSslCertificate>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace testsupport {

namespace {

// The pointer refers to the BIO's own buffer, so the bytes are copied into the QByteArray before
// the caller frees the BIO.
QByteArray bioText(BIO *bio) {
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(length));
}

TestCertificate make(int index) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    X509_set_version(cert.get(), 2);
    // The serial is 1000 plus the index, so index 1 gets serial 1001 and certificates of different
    // indexes differ in serial as well as in key.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1000 + index);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 365);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    const QByteArray cn = "Quaylet test " + QByteArray::number(index);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509_sign(cert.get(), key.get(), EVP_sha256());

    TestCertificate result;
    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_X509(certBio.get(), cert.get());
    result.certificatePem = bioText(certBio.get());
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    result.privateKeyPem = bioText(keyBio.get());
    result.fingerprint = platform::certificateFingerprint(QSslCertificate(result.certificatePem, QSsl::Pem));
    return result;
}

} // namespace

const TestCertificate &testCertificate(int index) {
    static std::map<int, TestCertificate> made;
    auto it = made.find(index);
    if (it == made.end()) it = made.emplace(index, make(index)).first;
    return it->second;
}

} // namespace testsupport
