#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform {

// The protected store for secrets (the TLS private key). Secrets never go into
// the preferences. Failures throw QuayletError.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    virtual QCoro::Task<void> write(QString name, QString secret) = 0;
    virtual QCoro::Task<void> remove(QString name) = 0;
};

} // namespace platform
