#pragma once

// Calls every catalogue message by its key, so tests can walk all messages of
// any language with the same arguments.

#include "app/l10n/app_localizations.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <map>

namespace quaylet::testing {

// The arguments of one call, by parameter name. A name the test did not set
// gives "" or 0.
struct MessageArguments {
    QMap<QString, QString> texts;
    QMap<QString, quint64> numbers;

    QString text(QStringView name) const { return texts.value(name.toString()); }
    quint64 number(QStringView name) const { return numbers.value(name.toString()); }
};

using MessageCall = std::function<QString(const AppLocalizations &, const MessageArguments &)>;

// Every message key with the call that produces its text.
const std::map<QString, MessageCall> &messageCalls();

// The keys of the 31 messages that take parameters; the other 142 are fixed texts.
const QSet<QString> &messagesWithParameters();

} // namespace quaylet::testing
