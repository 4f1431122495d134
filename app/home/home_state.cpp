/*
 * Keeps the home screen's fields and tells the views of changes: update() applies a change at
 * once, but the changed() signal is queued and sent at most once per turn of the event loop, and
 * only while mounted. The finished blink's callback and the transfer sync reuse that path. Error
 * popups are kept to one at a time by the errorShowing field. unmount() silences signals and notes
 * and disposes the blink.
 */
#include "app/home/home_state.h"

#include "app/home/certificate_watch.h"
#include "app/l10n/app_localizations.h"
#include "platform/errors.h"

#include <QMetaObject>

namespace quaylet::detail {

// services_ is declared before finishedBlink_, so the clock it hands over is already set; the
// blink's callback is an empty rebuild, which only notifies the views.
QuayletHomeState::QuayletHomeState(HomeServices services, QObject *parent)
    : QObject(parent), services_(std::move(services)),
      finishedBlink_(*services_.clock, [this] {
          if (mounted_) update([](HomeFields &) {});
      }) {
    watchCertificates(services_, *this);
}

QuayletHomeState::~QuayletHomeState() = default;

void QuayletHomeState::update(const std::function<void(HomeFields &)> &change) {
    change(fields_);
    notifyLater();
}

void QuayletHomeState::notifyLater() {
    if (notifyPending_) return;
    notifyPending_ = true;
    // The flag is cleared before the signal, so an update made by a changed() handler queues one
    // more signal instead of being lost.
    QMetaObject::invokeMethod(this, [this] {
        notifyPending_ = false;
        if (mounted_) emit changed();
    }, Qt::QueuedConnection);
}

void QuayletHomeState::syncTransferService() {
    const bool inFlight = transfersInFlight(fields_.transfers);
    // Only a change from in flight to idle starts the blink: true then false starts it, while true
    // then true or false then false does not.
    if (fields_.wasInFlight && !inFlight) finishedBlink_.start();
    fields_.wasInFlight = inFlight;
}

void QuayletHomeState::removeFromHistory(const TransferItem &row) {
    update([&row](HomeFields &f) { quaylet::removeFromHistory(f.transfers, row); });
}

void QuayletHomeState::clearHistory() {
    update([](HomeFields &f) { quaylet::clearHistory(f.transfers); });
}

void QuayletHomeState::unmount() {
    mounted_ = false;
    finishedBlink_.dispose();
}

QCoro::Task<void> QuayletHomeState::showErrorPopup(QString message, std::exception_ptr error,
                                                   std::optional<QString> suggestedAction) {
    if (!mounted_ || fields_.errorShowing) co_return;
    fields_.errorShowing = true;
    auto dialogs = services_.dialogs;
    std::exception_ptr failure;
    try {
        co_await dialogs->showActionableError(std::move(error), std::move(message), std::move(suggestedAction));
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag is cleared even when the dialog threw; otherwise no later error could show.
    fields_.errorShowing = false;
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> QuayletHomeState::reportFailure(QString message, std::exception_ptr error,
                                                  std::optional<QString> suggestedAction) {
    try {
        co_await showErrorPopup(std::move(message), std::move(error), std::move(suggestedAction));
    } catch (...) {
        // A failure to show the popup ends here, logged, so callers never see it.
        qDebug("Quaylet could not show an error: %s", qPrintable(platform::describeError(std::current_exception())));
    }
}

void QuayletHomeState::snack(const QString &text) {
    if (mounted_) services_.dialogs->showNote(text);
}

const AppLocalizations &QuayletHomeState::l10n() const { return services_.dialogs->localizations(); }

} // namespace quaylet::detail
