#include "platform/credentials_sticky.h"

#include "platform/errors.h"
#include "platform/preferences.h"

#include <qcoro/qcorofuture.h>

namespace platform {
namespace {

const QString kKeychain = QStringLiteral("keychain");
const QString kFile = QStringLiteral("file");

} // namespace

StickyCredentialStore::StickyCredentialStore(Preferences &preferences, CredentialStore &keychain, CredentialStore &file)
    : preferences_(preferences), keychain_(keychain), file_(file) {}

CredentialStore *StickyCredentialStore::recordedStore() const {
    const std::optional<QString> marker = preferences_.getString(QString::fromLatin1(markerKey));
    if (!marker) return nullptr;
    if (*marker == kKeychain) return &keychain_;
    if (*marker == kFile) return &file_;
    throw FormatError(QStringLiteral("The recorded credential store \"%1\" is not known.").arg(*marker));
}

QCoro::Task<std::optional<QString>> StickyCredentialStore::read(QString name) {
    CredentialStore *store = recordedStore();
    // Nothing was ever written through this store, so nothing can be stored.
    if (!store) co_return std::nullopt;
    co_return co_await store->read(name);
}

QCoro::Task<void> StickyCredentialStore::write(QString name, QString secret) {
    if (CredentialStore *store = recordedStore()) {
        // Never switch stores once one holds secrets: a failure here is the
        // caller's to report.
        co_await store->write(name, secret);
        co_return;
    }
    CredentialStore *chosen = &keychain_;
    QString marker = kKeychain;
    try {
        co_await keychain_.write(name, secret);
    } catch (const std::exception &) {
        chosen = &file_;
        marker = kFile;
    }
    if (chosen == &file_) co_await file_.write(name, secret);
    std::exception_ptr unrecorded;
    try {
        co_await preferences_.setStringQueued(QString::fromLatin1(markerKey), marker);
    } catch (...) {
        unrecorded = std::current_exception();
    }
    if (unrecorded) {
        // Without the record the secret could not be found again; take it back.
        try {
            co_await chosen->remove(name);
        } catch (const std::exception &) {
        }
        std::rethrow_exception(unrecorded);
    }
}

QCoro::Task<void> StickyCredentialStore::remove(QString name) {
    if (CredentialStore *store = recordedStore()) co_await store->remove(name);
}

} // namespace platform
