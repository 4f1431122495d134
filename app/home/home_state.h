#pragma once

#include "app/home/finished_blink.h"
#include "app/home/home_fields.h"
#include "app/home/home_services.h"

#include <QObject>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quaylet::detail {

// The one owner of the home screen's state. Fields change through update(),
// which notifies the views once per turn of the event loop however many
// changes came in (incoming chunks arrive by the thousand). Also the home
// screen's voice: one error popup at a time, and transient notes.
class QuayletHomeState : public QObject {
    Q_OBJECT
public:
    explicit QuayletHomeState(HomeServices services, QObject *parent = nullptr);
    ~QuayletHomeState() override;

    const HomeFields &fields() const { return fields_; }
    const HomeServices &services() const { return services_; }

    // A rebuild request: runs `change`, then notifies the views.
    void update(const std::function<void(HomeFields &)> &change);

    // Whether the screen still exists; every step after a wait asks first.
    bool mounted() const { return mounted_; }
    // The screen is going: nothing is shown or changed from now on.
    void unmount();

    FinishedBlink &finishedBlink() { return finishedBlink_; }
    // Starts the finished blink when the last transfer in flight has ended.
    void syncTransferService();

    // The history operations, each a rebuild request.
    void removeFromHistory(const TransferItem &row);
    void clearHistory();

    // Shows the failure in the error dialog and completes when it closed. While
    // one is open, or once the screen is gone, the error is dropped.
    QCoro::Task<void> showErrorPopup(QString message, std::exception_ptr error,
                                     std::optional<QString> suggestedAction = std::nullopt);
    // The same for operations that never fail: a popup that cannot be shown
    // is given up.
    QCoro::Task<void> reportFailure(QString message, std::exception_ptr error,
                                    std::optional<QString> suggestedAction = std::nullopt);
    void snack(const QString &text);
    const AppLocalizations &l10n() const;

signals:
    void changed();

private:
    // Start-up changes the few fields the views need not see at once (the
    // receiving-ready flag, and what disposal clears).
    friend class StartupController;
    HomeFields &fieldsWithoutRebuild() { return fields_; }

    void notifyLater();

    HomeServices services_;
    HomeFields fields_;
    FinishedBlink finishedBlink_;
    bool mounted_ = true;
    bool notifyPending_ = false;
};

} // namespace quaylet::detail
