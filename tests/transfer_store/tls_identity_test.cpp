// The device's TLS identity: the certificate's exact form, where key and
// certificate are kept, and the rules that decide when a new one is made.
#include "app/transfer/tls_identity.h"
#include "platform/errors.h"
#include "platform/file_hash.h"
#include "platform/preferences.h"
#include "tests/transfer_store/store_fixture.h"

#include <QSslCertificate>
#include <QSslKey>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sqlite3.h>

using namespace quaylet;
using testsupport::run;

namespace {

const QString kDeviceId = QStringLiteral("3f2b8c1e-7d4a-4e9b-a2c5-0b1d6e8f9a7c");

class TlsIdentityTest : public storetest::StoreFixture {
protected:
    TlsIdentity load() { return run(loadTlsIdentity(ctx, kDeviceId)); }
    std::optional<QString> storedKey() const {
        const auto &secrets = credentials.secrets();
        if (!secrets.contains(tlsKeyCredentialName)) return std::nullopt;
        return secrets.value(tlsKeyCredentialName);
    }
};

struct X509Deleter {
    void operator()(X509 *x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;

X509Ptr parseCertificate(const QByteArray &pem) {
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509Ptr cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return cert;
}

QByteArray derOf(X509 *cert) {
    const int length = i2d_X509(cert, nullptr);
    QByteArray der(length, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(der.data());
    i2d_X509(cert, &out);
    return der;
}

QString asn1Text(const ASN1_STRING *s) {
    return QString::fromLatin1(reinterpret_cast<const char *>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
}

} // namespace

TEST_F(TlsIdentityTest, NewCertificateHasExactlyTheFieldsPeersExpect) {
    clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
    const TlsIdentity identity = load();
    X509Ptr cert = parseCertificate(identity.certificatePem);
    ASSERT_TRUE(cert);

    EXPECT_EQ(X509_get_version(cert.get()), X509_VERSION_3);
    EXPECT_EQ(ASN1_INTEGER_get(X509_get0_serialNumber(cert.get())), 1);

    const X509_NAME *subject = X509_get_subject_name(cert.get());
    ASSERT_EQ(X509_NAME_entry_count(subject), 1);
    const X509_NAME_ENTRY *cn = X509_NAME_get_entry(subject, 0);
    EXPECT_EQ(OBJ_obj2nid(X509_NAME_ENTRY_get_object(cn)), NID_commonName);
    EXPECT_EQ(ASN1_STRING_type(X509_NAME_ENTRY_get_data(cn)), V_ASN1_PRINTABLESTRING);
    EXPECT_EQ(asn1Text(X509_NAME_ENTRY_get_data(cn)), "Quaylet-" + kDeviceId);
    EXPECT_EQ(X509_NAME_cmp(subject, X509_get_issuer_name(cert.get())), 0);

    const ASN1_TIME *notBefore = X509_get0_notBefore(cert.get());
    const ASN1_TIME *notAfter = X509_get0_notAfter(cert.get());
    EXPECT_EQ(ASN1_STRING_type(notBefore), V_ASN1_UTCTIME);
    EXPECT_EQ(ASN1_STRING_type(notAfter), V_ASN1_UTCTIME);
    EXPECT_EQ(asn1Text(notBefore), "260304050607Z");
    int days = 0, seconds = 0;
    ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, notBefore, notAfter), 1);
    EXPECT_EQ(days, 3650);
    EXPECT_EQ(seconds, 0);

    ASSERT_EQ(X509_get_ext_count(cert.get()), 1);
    X509_EXTENSION *extension = X509_get_ext(cert.get(), 0);
    EXPECT_EQ(OBJ_obj2nid(X509_EXTENSION_get_object(extension)), NID_subject_alt_name);
    EXPECT_EQ(X509_EXTENSION_get_critical(extension), 0);
    auto *names = static_cast<GENERAL_NAMES *>(X509V3_EXT_d2i(extension));
    ASSERT_NE(names, nullptr);
    QStringList dnsNames;
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME *name = sk_GENERAL_NAME_value(names, i);
        ASSERT_EQ(name->type, GEN_DNS) << "every entry is a DNS name, 127.0.0.1 included";
        dnsNames << asn1Text(name->d.dNSName);
    }
    GENERAL_NAMES_free(names);
    EXPECT_EQ(dnsNames, (QStringList{"localhost", "127.0.0.1"}));

    EXPECT_EQ(X509_get_signature_nid(cert.get()), NID_sha256WithRSAEncryption);
    const X509_ALGOR *algorithm = nullptr;
    X509_get0_signature(nullptr, &algorithm, cert.get());
    int parameterType = 0;
    X509_ALGOR_get0(nullptr, &parameterType, nullptr, algorithm);
    EXPECT_EQ(parameterType, V_ASN1_NULL);
    EXPECT_EQ(X509_verify(cert.get(), X509_get0_pubkey(cert.get())), 1) << "self-signed";

    EVP_PKEY *publicKey = X509_get0_pubkey(cert.get());
    EXPECT_EQ(EVP_PKEY_get_base_id(publicKey), EVP_PKEY_RSA);
    EXPECT_EQ(EVP_PKEY_get_bits(publicKey), 2048);
    BIGNUM *exponent = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(publicKey, "e", &exponent), 1);
    EXPECT_EQ(BN_get_word(exponent), 65537u);
    BN_free(exponent);

    EXPECT_EQ(identity.fingerprint, platform::sha256Hex(derOf(cert.get())));
    EXPECT_EQ(identity.fingerprint, identity.fingerprint.toLower());
    EXPECT_EQ(identity.fingerprint.size(), 64);
}

TEST_F(TlsIdentityTest, PemTextsHaveTheirExactLineForms) {
    const TlsIdentity identity = load();
    const QByteArray cert = identity.certificatePem;
    ASSERT_TRUE(cert.startsWith("-----BEGIN CERTIFICATE-----\n"));
    ASSERT_TRUE(cert.endsWith("\n-----END CERTIFICATE-----"));
    const QByteArray body = cert.mid(28, cert.size() - 28 - 26);
    const QList<QByteArray> lines = body.split('\n');
    ASSERT_GT(lines.size(), 2);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        EXPECT_EQ(lines[i].endsWith('\r'), !last) << "line " << i << " ends with CRLF, the last with nothing";
        EXPECT_EQ(lines[i].trimmed().size() == 64, !last || lines[i].size() == 64) << "line " << i;
    }

    const QByteArray key = identity.privateKeyPem;
    EXPECT_TRUE(key.startsWith("-----BEGIN PRIVATE KEY-----\n")) << "unencrypted PKCS #8";
    EXPECT_FALSE(key.contains('\r'));
    EXPECT_EQ(key.split('\n')[1].size(), 64);

    // The TLS layer that serves the identity reads both texts.
    EXPECT_FALSE(QSslCertificate(cert, QSsl::Pem).isNull());
    EXPECT_FALSE(QSslKey(key, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey).isNull());
}

TEST_F(TlsIdentityTest, KeyGoesToTheCredentialStoreAndIsReusedOnLaterLoads) {
    const TlsIdentity first = load();
    EXPECT_EQ(storedKey(), std::optional<QString>(QString::fromUtf8(first.privateKeyPem)));
    EXPECT_EQ(preferences.getString("tls_cert"), std::optional<QString>(QString::fromUtf8(first.certificatePem)));
    EXPECT_EQ(preferences.getBool("tls_long_lived"), std::optional<bool>(true));
    EXPECT_EQ(preferences.keys(), (QStringList{"tls_cert", "tls_long_lived"})) << "the key never goes to the preferences";

    const int writes = credentials.writes();
    const TlsIdentity second = load();
    EXPECT_EQ(second.fingerprint, first.fingerprint);
    EXPECT_EQ(second.privateKeyPem, first.privateKeyPem);
    EXPECT_EQ(credentials.writes(), writes);
}

TEST_F(TlsIdentityTest, AnIdentityFromBeforeLongLivedCertificatesIsReplacedOnce) {
    const TlsIdentity old = load();
    for (const std::optional<bool> flag : {std::optional<bool>(), std::optional<bool>(false)}) {
        if (flag) {
            preferences.setBool("tls_long_lived", *flag);
        } else {
            preferences.remove("tls_long_lived");
        }
        const TlsIdentity renewed = load();
        EXPECT_NE(renewed.fingerprint, old.fingerprint);
        EXPECT_EQ(preferences.getBool("tls_long_lived"), std::optional<bool>(true));
        EXPECT_EQ(load().fingerprint, renewed.fingerprint) << "the next load keeps it";
    }
}

// A store that writes later may refuse the marker of a replaced identity while
// it takes the certificate: the load fails, or the next start would replace
// the identity again and unpair every device.
TEST_F(TlsIdentityTest, AStoreThatRefusesTheLongLivedMarkerFailsTheLoad) {
    testsupport::TempDir dir;
    const QString path = dir.file("p.sqlite");
    platform::SqlitePreferences store(path);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TRIGGER refuse BEFORE INSERT ON preferences WHEN NEW.key = 'quaylet.tls_long_lived' "
                 "BEGIN SELECT RAISE(ABORT, 'no'); END;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    TransferContext refusing = ctx;
    refusing.preferences = &store;
    EXPECT_THROW(run(loadTlsIdentity(refusing, kDeviceId)), platform::FileSystemError);
}

TEST_F(TlsIdentityTest, KeyLeftInThePreferencesMovesIntoTheCredentialStore) {
    const TlsIdentity original = load();
    const QString key = *storedKey();
    run(credentials.remove(tlsKeyCredentialName));
    preferences.setString("tls_key", key);

    EXPECT_EQ(load().fingerprint, original.fingerprint);
    EXPECT_EQ(storedKey(), std::optional<QString>(key));
    EXPECT_FALSE(preferences.containsKey("tls_key"));

    // A key already in the credential store wins; the old preference still goes.
    preferences.setString("tls_key", "stale");
    EXPECT_EQ(load().fingerprint, original.fingerprint);
    EXPECT_EQ(storedKey(), std::optional<QString>(key));
    EXPECT_FALSE(preferences.containsKey("tls_key"));
}

TEST_F(TlsIdentityTest, StoredIdentityThatDoesNotParseFailsAndChangesNothing) {
    load();
    const QString goodCert = *preferences.getString("tls_cert");
    const QString goodKey = *storedKey();
    platform::MemoryCredentialStore other;
    TransferContext otherCtx = ctx;
    otherCtx.credentials = &other;
    const QString otherKey = QString::fromUtf8(run(loadTlsIdentity(otherCtx, "other")).privateKeyPem);

    const struct {
        const char *label;
        QString cert;
        QString key;
    } cases[] = {
        {"certificate is not PEM", "garbage", goodKey},
        {"certificate body is damaged", QString(goodCert).remove(94, 66), goodKey},
        {"key is not PEM", goodCert, "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"},
        {"key of another identity", goodCert, otherKey},
    };
    for (const auto &c : cases) {
        preferences.setString("tls_cert", c.cert);
        run(credentials.write(tlsKeyCredentialName, c.key));
        EXPECT_THROW(load(), platform::FormatError) << c.label;
        EXPECT_EQ(preferences.getString("tls_cert"), std::optional<QString>(c.cert)) << c.label;
        EXPECT_EQ(storedKey(), std::optional<QString>(c.key)) << c.label;
    }
}

TEST_F(TlsIdentityTest, KeyIsStoredBeforeTheCertificateAndAFailedStoreWritesNoCertificate) {
    credentials.setFailWrites(true);
    EXPECT_THROW(load(), platform::QuayletError);
    EXPECT_FALSE(preferences.containsKey("tls_cert"));
    credentials.setFailWrites(false);

    credentials.setFailReads(true);
    EXPECT_THROW(load(), platform::QuayletError) << "an unreadable key is never taken as absent";
    EXPECT_FALSE(preferences.containsKey("tls_cert"));
}

TEST_F(TlsIdentityTest, RemovingTheIdentityKeepsTheFlagAndGivesANewFingerprintNextTime) {
    const TlsIdentity old = load();
    preferences.setString("tls_issued_at", "2020-01-01");
    preferences.setString("tls_key", "legacy");
    preferences.setString("device_id", kDeviceId);

    run(removeTlsIdentity(ctx));
    EXPECT_FALSE(storedKey().has_value());
    for (const char *gone : {"tls_cert", "tls_key", "tls_issued_at"}) EXPECT_FALSE(preferences.containsKey(gone)) << gone;
    EXPECT_EQ(preferences.getBool("tls_long_lived"), std::optional<bool>(true));
    EXPECT_TRUE(preferences.containsKey("device_id"));

    const TlsIdentity renewed = load();
    EXPECT_NE(renewed.fingerprint, old.fingerprint);
    X509Ptr cert = parseCertificate(renewed.certificatePem);
    ASSERT_TRUE(cert);
    char cn[128] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert.get()), NID_commonName, cn, sizeof cn);
    EXPECT_EQ(QString::fromLatin1(cn), "Quaylet-" + kDeviceId);
}

TEST_F(TlsIdentityTest, DeviceIdThatAPrintableStringCannotHoldIsRefused) {
    EXPECT_THROW(run(loadTlsIdentity(ctx, "caf\u00e9_1")), platform::FormatError);
    EXPECT_FALSE(preferences.containsKey("tls_cert"));
}

TEST(CertificateFingerprint, ReadsOnePemBlockWhateverItsLineEndings) {
    const QByteArray der = "certificate bytes for the test";
    const QString expected = platform::sha256Hex(der);
    const QByteArray base64 = der.toBase64();
    const QByteArray a = base64.left(20), b = base64.mid(20);
    const struct {
        const char *label;
        QByteArray pem;
    } good[] = {
        {"CRLF lines", "-----BEGIN CERTIFICATE-----\n" + a + "\r\n" + b + "\n-----END CERTIFICATE-----"},
        {"LF lines, trailing newline", "-----BEGIN CERTIFICATE-----\n" + a + "\n" + b + "\n-----END CERTIFICATE-----\n"},
        {"indented, blank lines", "  -----BEGIN CERTIFICATE-----\n\n  " + a + "\n\n" + b + "  \n-----END CERTIFICATE-----  \n\n"},
    };
    for (const auto &c : good) EXPECT_EQ(certificateFingerprint(c.pem), expected) << c.label;

    const struct {
        const char *label;
        QByteArray pem;
    } bad[] = {
        {"empty", ""},
        {"one line", "-----BEGIN CERTIFICATE-----"},
        {"no opening marker", base64 + "\n-----END CERTIFICATE-----"},
        {"no closing marker", "-----BEGIN CERTIFICATE-----\n" + base64},
        {"not base64", "-----BEGIN CERTIFICATE-----\n!!!*\n-----END CERTIFICATE-----"},
        {"no body", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----"},
    };
    for (const auto &c : bad) EXPECT_THROW(certificateFingerprint(c.pem), platform::FormatError) << c.label;
}
