#pragma once

#include "platform/credentials.h"

#include <chrono>

namespace platform {

// Secrets in the desktop's keychain (the Secret Service), under the service
// "Quaylet". A keychain that does not answer within the time-out fails the call,
// so a missing Secret Service cannot hang start-up. An absent entry reads as
// none; every other failure throws QuayletError.
class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                     QString service = QStringLiteral("Quaylet"));

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;

private:
    std::chrono::milliseconds timeout_;
    QString service_;
};

} // namespace platform
