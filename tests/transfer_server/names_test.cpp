// Names up to what the disk holds: a name that would not fit beside its part
// suffix, or a folder name over 255 bytes, arrives shortened, resumes after a
// cut and is found again by a sync check.
#include "server_fixture.h"

#include "app/transfer/received_files.h"

#include <QDir>
#include <QDirIterator>

using namespace servertest;
using nlohmann::ordered_json;

namespace {

// A name of exactly `bytes` bytes of UTF-8: the letter repeated, padded with
// "a" where its width does not divide the room, then ".jpg".
QString nameOf(qsizetype bytes, const QString &letter) {
    const qsizetype width = letter.toUtf8().size();
    const qsizetype room = bytes - 4;
    return QString(room % width, QLatin1Char('a')) + letter.repeated(room / width) + QStringLiteral(".jpg");
}

// The relative paths of every file under a folder.
QStringList filesUnder(const QString &folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    return files;
}

class NamesTest : public ServerTest {};

TEST_F(NamesTest, LongNamesArriveResumeAfterACutAndVerifyBySync) {
    start();
    const QByteArray bytes = patternBytes(70'000);
    const qint64 modified = 1'600'000'000'123; // a part suffix of 19 bytes
    const QString letters[] = {QStringLiteral("a"), QStringLiteral("\u0436"), QStringLiteral("\u5b57")};
    for (const QString &letter : letters) {
        for (const qsizetype length : {200, 237, 255, 300}) {
            const QString name = nameOf(length, letter);
            SCOPED_TRACE(QStringLiteral("%1 bytes of %2").arg(length).arg(letter).toStdString());
            // The longest also sits in a folder whose name is over 255 bytes.
            const std::optional<QString> relativePath =
                length == 300 ? std::optional(nameOf(300, letter) + QLatin1Char('/') + name) : std::nullopt;
            QDir(receipts() + QStringLiteral("/Bob")).removeRecursively();
            const ordered_json file = fileEntry("f", name, bytes, true, modified, relativePath);
            const QByteArray body = sessionBody("s", "Bob", {file});
            openSession(body);
            cutUpload(port(), QStringLiteral("/api/upload/s/f"), bytes, 0, 30'000);
            openSession(body);
            EXPECT_TRUE(client->get(QStringLiteral("/api/session/s/status")).body.contains("\"bytesReceived\":30000"));
            EXPECT_EQ(client->upload(QStringLiteral("/api/upload/s/f"), bytes.mid(30'000), 30'000).status, 200);

            const QStringList received = filesUnder(receipts() + QStringLiteral("/Bob"));
            ASSERT_EQ(received.size(), 1);
            EXPECT_EQ(testsupport::readFile(receipts() + QStringLiteral("/Bob/") + received[0]), bytes);
            // Every folder name fits, and the file's name leaves room for its part suffix.
            const QStringList segments = received[0].split(QLatin1Char('/'));
            for (qsizetype i = 0; i < segments.size(); ++i)
                EXPECT_LE(segments[i].toUtf8().size(), i + 1 < segments.size() ? 255 : 255 - 19);
            const QString arrived = received[0].section('/', -1);
            if (length + 19 <= 255) {
                EXPECT_EQ(arrived, name);
            } else {
                EXPECT_TRUE(arrived.endsWith(QStringLiteral(".jpg")));
                EXPECT_TRUE(name.startsWith(arrived.chopped(4)));
            }

            const HttpAnswer verify = client->post(
                QStringLiteral("/api/sync/verify"), verifyBody("Bob", {fileEntry("f", name, bytes, false, modified, relativePath)}));
            EXPECT_EQ(verify.body, R"({"currentFileIds":["f"]})");
        }
    }
}

} // namespace
