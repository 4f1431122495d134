#pragma once

#include "app/transfer/qr_identity_io.h"
#include "platform/errors.h"

#include <QFile>
#include <QString>

// The harnesses' --identity value: the identity JSON itself, or @FILE holding
// it. Throws QuayletError with a message for the usage line.
inline quaylet::QrPeer identityArgument(QString text) {
    if (text.startsWith(QLatin1Char('@'))) {
        QFile file(text.mid(1));
        if (!file.open(QIODevice::ReadOnly)) throw platform::QuayletError(QStringLiteral("cannot read ") + text.mid(1));
        text = QString::fromUtf8(file.readAll());
    }
    return quaylet::QrPeer::parse(text.trimmed());
}
