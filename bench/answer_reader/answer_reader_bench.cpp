// Prints how long the sender takes to read a receiver's answer: one object
// of many members (95,000 fill about the 1 MiB an answer may have), and a
// session answer of 100,000 records, as it usually comes.
#include "app/transfer/json_records.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

QByteArray oneObjectOf(int members) {
    QByteArray text = "{\"uploadUrls\":[],";
    for (int i = 0; i < members; ++i) text += "\"k" + QByteArray::number(i) + "\":0,";
    text.back() = '}';
    return text;
}

QByteArray sessionAnswerOf(int files) {
    QByteArray text = "{\"sessionId\":\"3f2b8c1e-5d6a-4e7f-9a0b-1c2d3e4f5a6b\",\"uploadUrls\":[";
    for (int i = 0; i < files; ++i) {
        const QByteArray id = "file-" + QByteArray::number(i);
        text += "{\"fileId\":\"" + id + "\",\"url\":\"/api/upload/3f2b8c1e/" + id + "\"},";
    }
    text.back() = ']';
    return text + '}';
}

// The median of three readings, in milliseconds.
double readingMs(const QByteArray &text) {
    double runs[3];
    for (double &ms : runs) {
        QElapsedTimer timer;
        timer.start();
        quaylet::readJsonRecords(text, QStringLiteral("The answer"), "uploadUrls", [](nlohmann::ordered_json) {});
        ms = double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(std::begin(runs), std::end(runs));
    return runs[1];
}

} // namespace

int main() {
    for (const int members : {10'000, 40'000, 95'000}) {
        const QByteArray text = oneObjectOf(members);
        std::printf("answer_one_object_%d_keys_ms %.1f (%lld bytes)\n", members, readingMs(text), qlonglong(text.size()));
    }
    std::printf("answer_session_100000_records_ms %.1f\n", readingMs(sessionAnswerOf(100'000)));
    return 0;
}
