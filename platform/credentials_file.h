#pragma once

#include "platform/credentials.h"

namespace platform {

// Secrets in owner-only files (0600) inside an owner-only folder (0700), one file
// per entry, each replaced atomically. Used where no keychain answers. Entry
// names are limited to ASCII letters, digits, "_" and "-".
class FileCredentialStore : public CredentialStore {
public:
    explicit FileCredentialStore(QString folder);

    // "<app data folder>/credentials".
    static QString defaultFolder();

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;

    QString filePath(const QString &name) const;

private:
    QString folder_;
};

} // namespace platform
