#pragma once

#include "platform/errors.h"

#include <QString>
#include <QStringList>
#include <memory>

#include <qcoro/qcorotask.h>

namespace testsupport {

// How a send that is still running ends, watched without blocking.
struct SendOutcome {
    bool finished = false;
    QString failure;
    bool busy = false; // the failure was a busy device's
    QStringList confirmed;
};

inline QCoro::Task<void> watchSend(QCoro::Task<QStringList> sending, std::shared_ptr<SendOutcome> outcome) {
    try {
        outcome->confirmed = co_await std::move(sending);
    } catch (const platform::QuayletError &error) {
        outcome->failure = error.message();
        outcome->busy = dynamic_cast<const platform::PeerBusyError *>(&error) != nullptr;
    }
    outcome->finished = true;
}

} // namespace testsupport
