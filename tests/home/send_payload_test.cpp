/*
 * Checks two send-payload helpers. uploadMimeType builds an application type from the lower-cased
 * last extension of a name. makeSendNamesUnique numbers repeated names within one send, while
 * files inside a folder keep their own names.
 */
#include "app/home/send_payload.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quaylet;

namespace {

TEST(SendPayload, MimeTypesFollowTheLowerCasedExtension) {
    const std::pair<const char *, const char *> cases[] = {
        {"photo.JPG", "application/jpg"},
        {"archive.tar.gz", "application/gz"},
        {"README", "application/octet-stream"},
        {".profile", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
    };
    // "archive.tar.gz" takes only its last extension; a name with no dot, nothing after its dot,
    // or only a leading dot gets octet-stream.
    for (const auto &[name, mime] : cases) EXPECT_EQ(uploadMimeType(QString::fromUtf8(name)), QString::fromUtf8(mime)) << name;
}

TEST(SendPayload, RepeatedNamesOfOneSendAreNumberedInOrder) {
    struct Case {
        QStringList names;
        QStringList expected;
    };
    // Names compare case-sensitively, so "b.txt" and "B.txt" both stand; names without an
    // extension, such as ".profile", get the number at the end.
    const Case cases[] = {
        {{"IMG_0001.JPG", "IMG_0001.JPG", "IMG_0001.JPG"}, {"IMG_0001.JPG", "IMG_0001 (2).JPG", "IMG_0001 (3).JPG"}},
        // A number whose name another file of the send already has is skipped.
        {{"a.txt", "a.txt", "a (2).txt"}, {"a.txt", "a (3).txt", "a (2).txt"}},
        {{"README", "README", ".profile", ".profile"}, {"README", "README (2)", ".profile", ".profile (2)"}},
        {{"b.txt", "B.txt"}, {"b.txt", "B.txt"}},
    };
    for (const Case &c : cases) {
        QList<UploadFile> files;
        // Only the name matters here: it also serves as the id, and the size is 1.
        for (const QString &name : c.names) files.append(UploadFile{name, name, {}, 1, {}, {}, {}, {}, {}});
        makeSendNamesUnique(files);
        QStringList names;
        for (const UploadFile &file : files) names << file.fileName;
        EXPECT_EQ(names, c.expected);
    }
}

TEST(SendPayload, FilesInsideAFolderKeepTheirNames) {
    // The two folder files share a name with the loose file, yet only loose files are numbered,
    // and the loose one is alone.
    QList<UploadFile> files{UploadFile{"1", "a.jpg", {}, 1, {}, {}, QStringLiteral("Trip/a.jpg"), {}, {}},
                            UploadFile{"2", "a.jpg", {}, 1, {}, {}, QStringLiteral("Trip/b/a.jpg"), {}, {}},
                            UploadFile{"3", "a.jpg", {}, 1, {}, {}, {}, {}, {}}};
    makeSendNamesUnique(files);
    EXPECT_EQ(files[0].fileName, QStringLiteral("a.jpg"));
    EXPECT_EQ(files[1].fileName, QStringLiteral("a.jpg"));
    EXPECT_EQ(files[2].fileName, QStringLiteral("a.jpg"));
}

} // namespace
