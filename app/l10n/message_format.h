#pragma once

// Filling a message's named placeholders ("{device}") in one pass. Unlike
// chained QString::arg, an argument that itself holds "%2" or "{count}" is
// inserted verbatim and never expanded again.

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace quaylet {

struct MessageArgument {
    // A text argument, inserted exactly as given.
    MessageArgument(QStringView name, const QString &text) : name(name), value(text) {}
    // A count or percentage: plain decimal digits 0-9, no grouping, in every language.
    MessageArgument(QStringView name, quint64 number) : name(name), value(QString::number(number)) {}

    QStringView name;
    QString value;
};

// `pattern` with each "{name}" replaced by the argument of that name. Braces
// that do not enclose a known name are kept as they are.
QString formatMessage(QStringView pattern, std::initializer_list<MessageArgument> arguments);

} // namespace quaylet
