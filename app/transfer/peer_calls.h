#pragma once

#include "app/transfer/qr_identity_io.h"
#include "app/transfer/transfer_context.h"
#include "app/transfer/upload_client.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

namespace quaylet {

// Tells a paired device about this one (or introduces a third device) with
// POST /api/pair; completes when one of its addresses answered 200.
QCoro::Task<void> announcePeer(TransferContext context, nlohmann::ordered_json payload, QrPeer peer);

// Completes when one of the peer's addresses answers GET /api/info with 200.
QCoro::Task<void> testPeerConnection(TransferContext context, QrPeer peer);

// The sync protocol level the peer announces (0 when it gives none); refuses
// an answer that carries another device id.
QCoro::Task<qint64> syncMetadataVersionForPeer(TransferContext context, QrPeer peer);

// The ids of those `files` the peer already holds in current form, in the
// order of its answer. `folderName` is the name this device sends under.
QCoro::Task<QStringList> verifyReceivedSyncFiles(TransferContext context, QList<UploadFile> files,
                                                 QString folderName, QrPeer peer);

} // namespace quaylet
