/*
 * Fills named placeholders in one left-to-right scan of the pattern, appending the text between
 * matches and each argument's value; unmatched braces are copied as they stand.
 */
#include "app/l10n/message_format.h"

namespace quaylet {
namespace {

const MessageArgument *find(std::initializer_list<MessageArgument> arguments, QStringView name) {
    for (const MessageArgument &argument : arguments) {
        if (argument.name == name) return &argument;
    }
    return nullptr;
}

} // namespace

QString formatMessage(QStringView pattern, std::initializer_list<MessageArgument> arguments) {
    QString text;
    qsizetype extra = 0;
    for (const MessageArgument &argument : arguments) extra += argument.value.size();
    // A size guess that covers the pattern plus each argument used once.
    text.reserve(pattern.size() + extra);

    qsizetype copied = 0;
    qsizetype open = pattern.indexOf(u'{');
    while (open >= 0) {
        const qsizetype close = pattern.indexOf(u'}', open + 1);
        if (close < 0) break;
        // The name is the text after the last '{' before the '}', so "{{count}" keeps its first brace.
        const qsizetype start = pattern.lastIndexOf(u'{', close);
        // An unknown name leaves copied where it was, so its braces go out later with the
        // following slice: "{x} {n}" with n = 3 gives "{x} 3".
        if (const MessageArgument *argument = find(arguments, pattern.sliced(start + 1, close - start - 1))) {
            text += pattern.sliced(copied, start - copied);
            text += argument->value;
            copied = close + 1;
        }
        open = pattern.indexOf(u'{', close + 1);
    }
    text += pattern.sliced(copied);
    return text;
}

} // namespace quaylet
