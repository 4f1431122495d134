#pragma once

#include "app/transfer/received_transfer.h"

#include <QObject>
#include <nlohmann/json.hpp>

Q_DECLARE_METATYPE(nlohmann::ordered_json)

namespace quaylet {

// The receiving server's two broadcast streams, one object for the whole life
// of the process and independent of any server instance: a subscriber stays
// connected across stops and starts of the server.
//
// Events are delivered from the event loop after the sending code has moved on
// (the emission itself is queued), so a subscriber never runs inside a request
// handler. An event sent while nobody is connected is dropped.
//
//   received: one ReceivedTransfer per body chunk written and one on completion.
//   peers:    the body of one pairing announcement, as the JSON object it was
//             posted as (keys in the order sent); not validated here.
class TransferEvents : public QObject {
    Q_OBJECT
public:
    static TransferEvents &instance();

    void sendReceived(ReceivedTransfer transfer);
    void sendPeer(nlohmann::ordered_json announcement);

signals:
    void received(const quaylet::ReceivedTransfer &transfer);
    void peers(const nlohmann::ordered_json &announcement);

private:
    TransferEvents();
};

} // namespace quaylet
