/*
 * Implements the credential store over QtKeychain jobs, turning each job's finished signal into an
 * awaited result bounded by a time-out. read, write and remove each create a job for the
 * configured service, set the key and hand the job to finish(). The resulting error code decides
 * whether the call returns, treats an absent entry as none, or throws.
 */
#include "platform/credentials_keychain.h"

#include "platform/async.h"
#include "platform/errors.h"

#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace platform {
namespace {

struct JobOutcome {
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    QString text;
};

// Starts the job and waits for it, at most `timeout`. A job still running at
// the time-out deletes itself when it finishes.
QCoro::Task<JobOutcome> finish(QKeychain::Job *job, std::chrono::milliseconds timeout) {
    Completer<JobOutcome> outcome;
    // The job frees itself once it finishes, so no caller owns it after start.
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job *done) mutable {
        JobOutcome result{done->error(), done->errorString(), {}};
        // Only a read job carries text; for write and delete jobs the text stays empty.
        if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(done)) result.text = reading->textData();
        outcome.complete(std::move(result));
    });
    // The timer uses the job as its context, so it is dropped when a job finishes in time and
    // deletes itself.
    QTimer::singleShot(timeout, job, [outcome]() mutable {
        outcome.fail(QuayletError(QStringLiteral("The system keychain did not answer in time.")));
    });
    job->start();
    co_return co_await outcome;
}

[[noreturn]] void failWith(const JobOutcome &outcome) {
    throw QuayletError(QStringLiteral("The system keychain failed: %1").arg(outcome.message));
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(std::chrono::milliseconds timeout, QString service)
    : timeout_(timeout), service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString name) {
    auto *job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(name);
    const JobOutcome outcome = co_await finish(job, timeout_);
    if (outcome.error == QKeychain::EntryNotFound) co_return std::nullopt;
    if (outcome.error != QKeychain::NoError) failWith(outcome);
    co_return outcome.text;
}

QCoro::Task<void> KeychainCredentialStore::write(QString name, QString secret) {
    auto *job = new QKeychain::WritePasswordJob(service_);
    job->setKey(name);
    job->setTextData(secret);
    const JobOutcome outcome = co_await finish(job, timeout_);
    if (outcome.error != QKeychain::NoError) failWith(outcome);
}

QCoro::Task<void> KeychainCredentialStore::remove(QString name) {
    auto *job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(name);
    const JobOutcome outcome = co_await finish(job, timeout_);
    // Deleting an entry that is not there counts as success, matching read's treatment of a
    // missing entry.
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) failWith(outcome);
}

} // namespace platform
