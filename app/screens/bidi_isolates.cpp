#include "app/screens/bidi_isolates.h"

namespace quaylet {

namespace {

bool opensIsolate(QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2068; }
bool closesIsolate(QChar c) { return c.unicode() == popDirectionalIsolate; }
// Line breaks and the other paragraph separators end every isolate.
bool endsParagraph(QChar c) { return c.direction() == QChar::DirB; }

// One paragraph of `text` between `initiator` and PDI, with the isolates it
// holds balanced: a PDI that would close ours is dropped, and the ones it
// leaves open are closed before ours.
void appendIsolated(QString &out, QStringView paragraph, char16_t initiator) {
    if (paragraph.isEmpty()) return;
    out += QChar(initiator);
    int depth = 0;
    for (QChar c : paragraph) {
        if (closesIsolate(c)) {
            if (depth == 0) continue;
            --depth;
        } else if (opensIsolate(c)) {
            ++depth;
        }
        out += c;
    }
    out += QString(depth, QChar(popDirectionalIsolate));
    out += QChar(popDirectionalIsolate);
}

QString isolatedWith(QStringView text, char16_t initiator) {
    QString out;
    out.reserve(text.size() + 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!endsParagraph(text[i])) continue;
        appendIsolated(out, text.mid(start, i - start), initiator);
        out += text[i];
        start = i + 1;
    }
    appendIsolated(out, text.mid(start), initiator);
    return out;
}

} // namespace

QString isolated(QStringView text) { return isolatedWith(text, firstStrongIsolate); }

QString isolatedLeftToRight(QStringView text) { return isolatedWith(text, leftToRightIsolate); }

QString joinCut(QStringView head, QStringView tail) {
    int open = 0; // isolates still open where the head ends
    for (QChar c : head) {
        if (opensIsolate(c)) ++open;
        else if (closesIsolate(c) && open > 0) --open;
    }
    int closed = 0; // isolates the tail closes that it did not open
    int depth = 0;
    for (QChar c : tail) {
        if (opensIsolate(c)) ++depth;
        else if (closesIsolate(c) && depth > 0) --depth;
        else if (closesIsolate(c)) ++closed;
    }
    QString out = head.toString() + QChar(u'\u2026');
    if (open > closed) out += QString(open - closed, QChar(popDirectionalIsolate));
    if (closed > open) out += QString(closed - open, QChar(firstStrongIsolate));
    return out + tail.toString();
}

bool isWholeIsolate(QStringView text) {
    if (text.size() < 2 || !opensIsolate(text.front())) return false;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (opensIsolate(text[i])) ++depth;
        else if (closesIsolate(text[i]) && --depth == 0) return i == text.size() - 1;
    }
    return false;
}

QString withoutIsolates(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!opensIsolate(c) && !closesIsolate(c)) out += c;
    }
    return out;
}

} // namespace quaylet
