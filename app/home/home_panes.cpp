#include "app/home/home_panes.h"

#include "app/home/home_state.h"
#include "app/home/receiving_controller.h"
#include "app/home/sending_controller.h"
#include "app/home/sync_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/device_panes.h"
#include "app/screens/elided_label.h"
#include "app/screens/icons.h"
#include "app/screens/received_browser.h"
#include "app/screens/transfers_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quaylet {

namespace {

constexpr QRgb titleInk = 0xFF101A2F;
constexpr QRgb quietInk = 0xFFB4BCCB;

// Holds a pane's place until the pane itself exists: its objectName, its
// title, and the trailing element at the end of its tool row.
class PanePlaceholder : public QWidget, public HomePane {
public:
    PanePlaceholder(const detail::HomeControllers &controllers, const char *name, icons::Icon icon,
                    std::function<QString(const AppLocalizations &)> title, QWidget *trailing)
        : state_(controllers.state), title_(std::move(title)) {
        setObjectName(QString::fromLatin1(name));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 8, 12, 16);
        auto *toolRow = new QHBoxLayout;
        heading_ = new ElidedLabel({}, this);
        QFont font = heading_->font();
        font.setPixelSize(18);
        font.setWeight(QFont::Bold);
        heading_->setFont(font);
        heading_->setColor(QColor::fromRgba(titleInk));
        heading_->setFixedHeight(40);
        toolRow->addWidget(heading_, 1);
        if (trailing) toolRow->addWidget(trailing);
        column->addLayout(toolRow);
        column->addStretch(1);
        column->addWidget(icons::iconLabel(icon, 56, QColor::fromRgba(quietInk), this), 0, Qt::AlignCenter);
        column->addStretch(2);
    }

    void refresh() override { heading_->setText(title_(state_->l10n())); }

private:
    std::shared_ptr<detail::QuayletHomeState> state_;
    std::function<QString(const AppLocalizations &)> title_;
    ElidedLabel *heading_;
};

} // namespace

void refreshPane(QWidget *pane) {
    if (auto *home = dynamic_cast<HomePane *>(pane)) home->refresh();
}

QWidget *makeSendPane(const detail::HomeControllers &controllers, bool, QWidget *trailing) {
    return new PanePlaceholder(controllers, "sendPane", icons::Icon::addPhotoAlternate,
                               [](const AppLocalizations &l10n) { return l10n.myFilesTitle(); }, trailing);
}

QWidget *makeReceivedBrowser(const detail::HomeControllers &controllers, bool compact, QWidget *trailing) {
    return new MobileReceivedHome(controllers, compact, trailing);
}

QWidget *makeDevicesPane(const detail::HomeControllers &controllers, double margin) {
    return new MobileDevices(controllers, margin);
}

QWidget *makeTransfersPane(const detail::HomeControllers &controllers) {
    TransfersPaneActions actions;
    auto state = controllers.state;
    auto sending = controllers.sending;
    auto sync = controllers.sync;
    actions.onResume = [sending](std::shared_ptr<TransferItem> row) { sending->resumeTransfer(std::move(row)); };
    actions.onRemove = [state](std::shared_ptr<TransferItem> row) { state->removeFromHistory(*row); };
    actions.onClear = [state] { state->clearHistory(); };
    actions.onAddSync = [sync] { sync->addSyncConfig(); };
    actions.onDeleteSync = [sync](const SyncConfig &profile) { sync->deleteSyncConfig(profile); };
    actions.onToggleSync = [sync](const SyncConfig &profile) { sync->toggleSync(profile); };
    actions.onChangeFolder = [receiving = std::weak_ptr<detail::ReceivingController>(controllers.receiving)] {
        if (auto r = receiving.lock()) r->chooseDesktopReceivedFolder();
    };
    return new MobileTransfers(controllers, std::move(actions));
}

HomePaneFactory standardHomePanes() {
    return {makeSendPane, makeReceivedBrowser, makeDevicesPane, makeTransfersPane};
}

} // namespace quaylet
