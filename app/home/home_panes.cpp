#include "app/home/home_panes.h"

#include "app/home/home_state.h"
#include "app/l10n/app_localizations.h"
#include "app/screens/device_panes.h"
#include "app/screens/elided_label.h"
#include "app/screens/icons.h"
#include "app/screens/send_pane.h"
#include "app/screens/transfer_history.h"
#include "app/home/sending_controller.h"

#include <QScrollArea>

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

// Holds the Transfers slot until its pane exists: the history of sends and
// incoming files, scrolling, with Resume and remove on its rows.
class HistoryPane : public QScrollArea, public HomePane {
public:
    explicit HistoryPane(const detail::HomeControllers &controllers) : controllers_(controllers) {
        setObjectName(QStringLiteral("transfersPane"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(12, 12, 12, 16);
        history_ = new History(page);
        column->addWidget(history_);
        column->addStretch(1);
        setWidget(page);
        auto sending = controllers_.sending;
        auto state = controllers_.state;
        history_->setOnResume([sending](std::shared_ptr<TransferItem> row) { sending->resumeTransfer(row); });
        history_->setOnRemove([state](std::shared_ptr<TransferItem> row) { state->removeFromHistory(*row); });
    }

    void refresh() override { history_->setItems(controllers_.state->fields().transfers); }

private:
    detail::HomeControllers controllers_;
    History *history_;
};

} // namespace

void refreshPane(QWidget *pane) {
    if (auto *home = dynamic_cast<HomePane *>(pane)) home->refresh();
}

QWidget *makeSendPane(const detail::HomeControllers &controllers, bool desk, QWidget *trailing) {
    return new SendPane(controllers, desk, trailing);
}

QWidget *makeReceivedBrowser(const detail::HomeControllers &controllers, bool, QWidget *trailing) {
    return new PanePlaceholder(controllers, "receivedBrowser", icons::Icon::moveToInbox,
                               [](const AppLocalizations &l10n) { return l10n.receivedTitle(); }, trailing);
}

QWidget *makeDevicesPane(const detail::HomeControllers &controllers, double margin) {
    return new MobileDevices(controllers, margin);
}

QWidget *makeTransfersPane(const detail::HomeControllers &controllers) {
    return new HistoryPane(controllers);
}

HomePaneFactory standardHomePanes() {
    return {makeSendPane, makeReceivedBrowser, makeDevicesPane, makeTransfersPane};
}

} // namespace quaylet
