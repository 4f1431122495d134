#include "app/transfer/transfer_events.h"

#include <QCoreApplication>

namespace quaylet {

TransferEvents::TransferEvents() {
    qRegisterMetaType<quaylet::ReceivedTransfer>();
    qRegisterMetaType<nlohmann::ordered_json>();
}

TransferEvents &TransferEvents::instance() {
    // Made at first use and never destroyed: subscribers may outlive any
    // particular server, and the process keeps one stream until it ends.
    static TransferEvents *events = [] {
        auto *made = new TransferEvents;
        if (auto *app = QCoreApplication::instance()) made->moveToThread(app->thread());
        return made;
    }();
    return *events;
}

void TransferEvents::sendReceived(ReceivedTransfer transfer) {
    QMetaObject::invokeMethod(
        this, [this, transfer = std::move(transfer)] { emit received(transfer); }, Qt::QueuedConnection);
}

void TransferEvents::sendPeer(nlohmann::ordered_json announcement) {
    QMetaObject::invokeMethod(
        this, [this, announcement = std::move(announcement)] { emit peers(announcement); }, Qt::QueuedConnection);
}

} // namespace quaylet
