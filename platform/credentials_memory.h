/*
 * Keeps secrets in a map and counts reads and writes so tests can check how often the store was
 * consulted. Flags make each operation throw before it touches the map.
 */
#pragma once

#include "platform/credentials.h"
#include "platform/errors.h"

#include <QMap>

namespace platform {

// Secrets held in memory, for tests. Each kind of call can be made to fail, as a
// keychain that does not answer would.
class MemoryCredentialStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override {
        // The count rises before the failure check, so failed reads are counted too.
        ++reads_;
        if (failReads_) throw QuayletError(QStringLiteral("The credential store did not answer."));
        // An absent name reads as std::nullopt rather than an empty string, so tests can tell a
        // missing secret from an empty one.
        co_return secrets_.contains(name) ? std::optional<QString>(secrets_.value(name)) : std::nullopt;
    }
    QCoro::Task<void> write(QString name, QString secret) override {
        ++writes_;
        if (failWrites_) throw QuayletError(QStringLiteral("The credential store did not answer."));
        secrets_.insert(name, secret);
        co_return;
    }
    QCoro::Task<void> remove(QString name) override {
        // Removals have no counter; only reads and writes are tallied.
        if (failRemoves_) throw QuayletError(QStringLiteral("The credential store did not answer."));
        secrets_.remove(name);
        co_return;
    }

    void setFailReads(bool fail) { failReads_ = fail; }
    void setFailWrites(bool fail) { failWrites_ = fail; }
    void setFailRemoves(bool fail) { failRemoves_ = fail; }
    void setFailAll(bool fail) { failReads_ = failWrites_ = failRemoves_ = fail; }

    const QMap<QString, QString> &secrets() const { return secrets_; }
    int reads() const { return reads_; }
    int writes() const { return writes_; }

private:
    QMap<QString, QString> secrets_;
    bool failReads_ = false;
    bool failWrites_ = false;
    bool failRemoves_ = false;
    int reads_ = 0;
    int writes_ = 0;
};

} // namespace platform
