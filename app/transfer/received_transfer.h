#pragma once

#include <QMetaType>
#include <QString>

namespace quaylet {

// One progress event of an incoming file: one per body chunk written, and a
// last one with `completed` set once the file is complete at its target.
struct ReceivedTransfer {
    QString id;         // session id + ":" + file id
    QString fileName;   // the sanitised file name
    QString senderName; // always "Nearby device"
    qint64 bytesReceived = 0;
    qint64 totalBytes = 0;
    bool completed = false;

    bool operator==(const ReceivedTransfer &) const = default;
};

} // namespace quaylet

Q_DECLARE_METATYPE(quaylet::ReceivedTransfer)
