#pragma once

#include "platform/credentials.h"

namespace platform {

class Preferences;

// Keeps secrets in the keychain when it answers, else in the file store, and
// remembers which one holds them (preference "credential_store": "keychain" or
// "file"; not a secret). The first write picks the store; from then on every
// call goes only to the recorded store, and a recorded store that fails throws
// instead of reading as empty: a keychain that happens not to answer must never
// make the key look absent (a new key would unpair every device).
class StickyCredentialStore : public CredentialStore {
public:
    static constexpr const char *markerKey = "credential_store";

    StickyCredentialStore(Preferences &preferences, CredentialStore &keychain, CredentialStore &file);

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;

private:
    CredentialStore *recordedStore() const; // nullptr when nothing was written yet

    Preferences &preferences_;
    CredentialStore &keychain_;
    CredentialStore &file_;
};

} // namespace platform
