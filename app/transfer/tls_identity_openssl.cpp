/*
 * Makes an RSA key and a self-signed X.509 certificate, and checks a stored PEM pair.
 * generateIdentity runs generateKey, subjectName and signingRequest, which embeds the
 * subjectAltName as a requested extension. selfSigned then copies the subject, public key and
 * extensions out of that request and signs the certificate with the same key. The certificate is
 * DER-encoded and rewrapped by certificatePemFromDer, and the key is written as PEM through a
 * memory BIO. Each OpenSSL object sits in an Owned holder, so a throw from check or fail frees
 * what was already made.
 */
#include "app/transfer/tls_identity_openssl.h"

#include "platform/errors.h"
#include "platform/openssl_error.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace quaylet::detail {
namespace {

// Owned pairs an OpenSSL type with its free function as a template argument, so each holder is a
// plain unique_ptr that frees its object on every exit, a throw from check included.
template <typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *p) const { Free(p); }
};
template <typename T, void (*Free)(T *)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using KeyContext = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using Certificate = Owned<X509, X509_free>;
using Request = Owned<X509_REQ, X509_REQ_free>;
using Name = Owned<X509_NAME, X509_NAME_free>;
using Bio = Owned<BIO, BIO_free_all>;
using Number = Owned<BIGNUM, BN_free>;
using Time = Owned<ASN1_TIME, ASN1_STRING_free>;

void freeGeneralNames(GENERAL_NAMES *names) { GENERAL_NAMES_free(names); }
using GeneralNames = Owned<GENERAL_NAMES, freeGeneralNames>;
// Popping with X509_EXTENSION_free frees each extension the stack holds as well as the stack
// itself.
void freeExtensions(STACK_OF(X509_EXTENSION) * extensions) { sk_X509_EXTENSION_pop_free(extensions, X509_EXTENSION_free); }
using Extensions = Owned<STACK_OF(X509_EXTENSION), freeExtensions>;

constexpr int kKeyBits = 2048;
constexpr long kValidDays = 3650;

// Every OpenSSL failure ends here as a QuayletError naming the step, followed by what
// platform::takeOpenSslError gives, or by "unknown error" as its fallback.
[[noreturn]] void fail(const QString &what) {
    throw platform::QuayletError(QStringLiteral("Cannot make the TLS identity (%1): %2").arg(what, platform::takeOpenSslError(QStringLiteral("unknown error"))));
}

void check(bool ok, const char *what) {
    if (!ok) fail(QString::fromLatin1(what));
}

bool isPrintableStringText(const QString &text) {
    static const QString punctuation = QStringLiteral(" '()+,-./:=?");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool alphanumeric = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!alphanumeric && !punctuation.contains(c)) return false;
    }
    return true;
}

Key generateKey() {
    KeyContext ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
    check(ctx != nullptr, "key context");
    check(EVP_PKEY_keygen_init(ctx.get()) == 1, "key generation");
    check(EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), kKeyBits) == 1, "key size");
    Number exponent(BN_new());
    check(exponent && BN_set_word(exponent.get(), RSA_F4) == 1, "public exponent");
    // The set1 call takes its own copy of the exponent, so the local number can be freed when this
    // function returns.
    check(EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), exponent.get()) == 1, "public exponent");
    EVP_PKEY *raw = nullptr;
    check(EVP_PKEY_keygen(ctx.get(), &raw) == 1, "key generation");
    return Key(raw);
}

Name subjectName(const QString &commonName) {
    Name name(X509_NAME_new());
    check(name != nullptr, "name");
    // The Latin-1 conversion loses nothing, because generateIdentity has already limited the name
    // to ASCII; a location of -1 and a set of 0 append the name as a new entry.
    const QByteArray text = commonName.toLatin1();
    check(X509_NAME_add_entry_by_NID(name.get(), NID_commonName, V_ASN1_PRINTABLESTRING,
                                     reinterpret_cast<const unsigned char *>(text.constData()), int(text.size()), -1,
                                     0) == 1,
          "common name");
    return name;
}

// subjectAltName with the two DNS names peers on this machine may dial. The
// address is deliberately a DNS name, not an IP address entry.
X509_EXTENSION *subjectAltName() {
    GeneralNames names(GENERAL_NAMES_new());
    check(names != nullptr, "subjectAltName");
    for (const char *dns : {"localhost", "127.0.0.1"}) {
        GENERAL_NAME *entry = GENERAL_NAME_new();
        ASN1_IA5STRING *value = ASN1_IA5STRING_new();
        check(entry && value && ASN1_STRING_set(value, dns, -1) == 1, "subjectAltName");
        // set0 hands value to entry and the push hands entry to names, so freeing names at return
        // releases both.
        GENERAL_NAME_set0_value(entry, GEN_DNS, value);
        check(sk_GENERAL_NAME_push(names.get(), entry) > 0, "subjectAltName");
    }
    X509_EXTENSION *extension = X509V3_EXT_i2d(NID_subject_alt_name, 0, names.get());
    check(extension != nullptr, "subjectAltName");
    return extension;
}

Request signingRequest(EVP_PKEY *key, X509_NAME *subject) {
    Request request(X509_REQ_new());
    check(request != nullptr, "signing request");
    check(X509_REQ_set_version(request.get(), 0) == 1, "signing request");
    check(X509_REQ_set_subject_name(request.get(), subject) == 1, "signing request subject");
    check(X509_REQ_set_pubkey(request.get(), key) == 1, "signing request key");
    Extensions requested(sk_X509_EXTENSION_new_null());
    check(requested != nullptr, "requested extensions");
    X509_EXTENSION *san = subjectAltName();
    // Once pushed, san belongs to requested; only a failed push leaves it to be freed here.
    if (sk_X509_EXTENSION_push(requested.get(), san) <= 0) {
        X509_EXTENSION_free(san);
        fail(QStringLiteral("requested extensions"));
    }
    // The extensions are encoded into the request, so the stack and san are freed when requested
    // leaves scope.
    check(X509_REQ_add_extensions(request.get(), requested.get()) == 1, "requested extensions");
    check(X509_REQ_sign(request.get(), key, EVP_sha256()) > 0, "signing request signature");
    return request;
}

Certificate selfSigned(EVP_PKEY *key, X509_REQ *request, const QDateTime &now) {
    Certificate certificate(X509_new());
    check(certificate != nullptr, "certificate");
    check(X509_set_version(certificate.get(), X509_VERSION_3) == 1, "certificate version");
    check(ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1) == 1, "serial number");
    X509_NAME *subject = X509_REQ_get_subject_name(request);
    check(X509_set_subject_name(certificate.get(), subject) == 1, "subject");
    // Setting the issuer to the subject is what makes the certificate self-signed; every
    // certificate made here has serial number 1.
    check(X509_set_issuer_name(certificate.get(), subject) == 1, "issuer");

    // UTCTime for every date before 2050; a later end date can only be written
    // as GeneralizedTime.
    const time_t start = time_t(now.toSecsSinceEpoch());
    Time notBefore(ASN1_TIME_set(nullptr, start));
    Time notAfter(ASN1_TIME_adj(nullptr, start, int(kValidDays), 0));
    check(notBefore && notAfter, "validity");
    check(X509_set1_notBefore(certificate.get(), notBefore.get()) == 1, "validity");
    check(X509_set1_notAfter(certificate.get(), notAfter.get()) == 1, "validity");

    // The public key and extensions come back out of the request as new references that their
    // holders free, and X509_add_ext copies each extension in.
    Key requestKey(X509_REQ_get_pubkey(request));
    check(requestKey && X509_set_pubkey(certificate.get(), requestKey.get()) == 1, "public key");
    Extensions requested(X509_REQ_get_extensions(request));
    check(requested != nullptr, "requested extensions");
    for (int i = 0; i < sk_X509_EXTENSION_num(requested.get()); ++i) {
        check(X509_add_ext(certificate.get(), sk_X509_EXTENSION_value(requested.get(), i), -1) == 1, "extensions");
    }
    check(X509_sign(certificate.get(), key, EVP_sha256()) > 0, "signature");
    return certificate;
}

QByteArray bioBytes(BIO *bio) {
    char *data = nullptr;
    // The data pointer points into the BIO's own buffer; the QByteArray copies it before the BIO
    // is freed.
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(length));
}

} // namespace

QByteArray certificatePemFromDer(const QByteArray &der) {
    // For example, 1000 DER bytes make 1336 base64 characters, written as 20 lines of 64 and one
    // of 56 joined by CRLF, while the header and footer end with LF alone. certificateFingerprint
    // trims each line, so no CR reaches its base64.
    const QByteArray base64 = der.toBase64();
    QByteArray pem = "-----BEGIN CERTIFICATE-----\n";
    for (qsizetype at = 0; at < base64.size(); at += 64) {
        if (at > 0) pem += "\r\n";
        pem += base64.mid(at, 64);
    }
    pem += "\n-----END CERTIFICATE-----";
    return pem;
}

GeneratedIdentity generateIdentity(const QString &deviceId, const QDateTime &now) {
    const QString commonName = QStringLiteral("Quaylet-") + deviceId;
    // The name is checked before any OpenSSL work, so a bad device id fails with FormatError and
    // no key is made.
    if (!isPrintableStringText(commonName)) {
        throw platform::FormatError(QStringLiteral("The device id %1 cannot be written into a certificate.").arg(deviceId));
    }
    ERR_clear_error();
    Key key = generateKey();
    Name subject = subjectName(commonName);
    Request request = signingRequest(key.get(), subject.get());
    Certificate certificate = selfSigned(key.get(), request.get(), now);

    // i2d_X509 runs twice: with a null output it answers the length, then it writes that many
    // bytes and advances out past them.
    const int derLength = i2d_X509(certificate.get(), nullptr);
    check(derLength > 0, "certificate encoding");
    QByteArray der(derLength, Qt::Uninitialized);
    unsigned char *out = reinterpret_cast<unsigned char *>(der.data());
    check(i2d_X509(certificate.get(), &out) == derLength, "certificate encoding");

    Bio keyBio(BIO_new(BIO_s_mem()));
    check(keyBio && PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "key encoding");
    return {certificatePemFromDer(der), bioBytes(keyBio.get())};
}

void validateIdentity(const QByteArray &certificatePem, const QByteArray &privateKeyPem) {
    ERR_clear_error();
    Bio certBio(BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size())));
    Certificate certificate(certBio ? PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate) {
        // Each failure clears the queue before throwing, so its entries cannot surface in a later
        // fail message.
        ERR_clear_error();
        throw platform::FormatError(QStringLiteral("The stored TLS certificate cannot be read."));
    }
    Bio keyBio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())));
    // An empty pass phrase callback keeps OpenSSL from prompting on a terminal.
    static pem_password_cb *const noPassphrase = [](char *, int, int, void *) { return 0; };
    Key key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, noPassphrase, nullptr) : nullptr);
    if (!key) {
        ERR_clear_error();
        throw platform::FormatError(QStringLiteral("The stored TLS key cannot be read."));
    }
    // X509_check_private_key answers 1 only when the key's public half is the one in the
    // certificate.
    if (X509_check_private_key(certificate.get(), key.get()) != 1) {
        ERR_clear_error();
        throw platform::FormatError(QStringLiteral("The stored TLS key does not belong to the stored certificate."));
    }
}

} // namespace quaylet::detail
