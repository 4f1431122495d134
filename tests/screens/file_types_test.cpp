/*
 * Checks the file-name rules the screens use: how an extension is taken from a name, which
 * extensions each file category accepts, and which icon a name gets. It also checks that the
 * screens' image and video tests agree with the photo library's own name tests. Each table row
 * streams its name into the failure message, so a failing row can be found.
 */
#include "app/screens/file_types.h"
#include "platform/media/folder_photo_library.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quaylet;
using icons::Icon;

namespace {

// The extension is what follows the last dot, lowercased. A name with no dot, only a leading dot,
// or a trailing dot has none, so "a.tar.gz" gives "gz" and "x.y." gives an empty string. Spaces
// after the dot are kept, as "a.b c" shows.
TEST(FileTypes, ExtensionRules) {
    const std::pair<const char *, const char *> cases[] = {
        {"README", ""},      {".hidden", ""},      {".profile", ""},    {"name.", ""},
        {"photo.JPG", "jpg"}, {"Clip.MOV", "mov"}, {"a.tar.gz", "gz"}, {"x.y.", ""},
        {"..", ""},          {"a.b c", "b c"},
    };
    for (const auto &[name, expected] : cases) EXPECT_EQ(fileExtension(name), QString(expected)) << name;
}

// The all category accepts any name, even one without an extension. The other categories match by
// extension without regard to case. "track.aif.part" fails because only the last extension counts,
// and ".jpg" fails because a leading dot gives no extension.
TEST(FileTypes, CategoriesMatchTheirOwnExtensionsOnly) {
    EXPECT_TRUE(matchesCategory(FileCategory::all, "README"));
    EXPECT_TRUE(matchesCategory(FileCategory::all, "x.unknownext"));
    const std::tuple<FileCategory, const char *, bool> cases[] = {
        {FileCategory::photos, "IMG_1.HEIC", true},  {FileCategory::photos, "clip.mp4", false},
        {FileCategory::videos, "clip.webm", true},   {FileCategory::videos, "song.mp3", false},
        {FileCategory::docs, "Budget.numbers", true}, {FileCategory::docs, "notes", false},
        {FileCategory::audio, "track.AIFF", true},   {FileCategory::audio, "track.aif.part", false},
        {FileCategory::photos, ".jpg", false},
    };
    for (const auto &[category, name, expected] : cases) EXPECT_EQ(matchesCategory(category, name), expected) << name;
}

// Names in no category, or with no extension at all, fall back to the generic file icon.
TEST(FileTypes, IconsAndMediaTests) {
    EXPECT_EQ(fileIcon("song.flac"), categoryIcon(FileCategory::audio));
    EXPECT_EQ(fileIcon("notes"), Icon::insertDriveFile);
    EXPECT_EQ(fileIcon("a.PNG"), categoryIcon(FileCategory::photos));
    EXPECT_EQ(fileIcon("a.mkv"), categoryIcon(FileCategory::videos));
    EXPECT_EQ(fileIcon("report.pdf"), categoryIcon(FileCategory::docs));
    EXPECT_EQ(fileIcon("archive.zip"), Icon::insertDriveFile);
    EXPECT_TRUE(isImageFile("x.webp"));
    EXPECT_FALSE(isImageFile("x.mov"));
    EXPECT_TRUE(isVideoFile("x.M4V"));
    EXPECT_FALSE(isVideoFile("x.gif"));
    // Every category has an icon of its own, apart from the generic file icon.
    QSet<char16_t> seen{static_cast<char16_t>(Icon::insertDriveFile)};
    // Seeding the set with the generic icon makes a category that reuses it fail. A second
    // category sharing an icon fails at its contains check.
    for (FileCategory category : fileCategories) {
        EXPECT_TRUE(!seen.contains(static_cast<char16_t>(categoryIcon(category))));
        seen.insert(static_cast<char16_t>(categoryIcon(category)));
    }
}

// Each row is checked against both the library's tests and the screens' tests, so a name the
// library offers as a photo or video is shown as one once received. "app.ts" shows that ts counts
// as a video extension for neither.
TEST(FileTypes, WhatTheLibraryOffersAsMediaIsMediaWhenReceived) {
    const std::tuple<const char *, bool, bool> cases[] = {
        {"RAW_0001.DNG", true, false}, {"scan.avif", true, false}, {"IMG_1.HEIC", true, false},
        {"clip.3gp", false, true},     {"tape.MTS", false, true},  {"old.wmv", false, true},
        {"app.ts", false, false},      {".jpg", false, false},     {"notes.txt", false, false},
    };
    for (const auto &[name, photo, video] : cases) {
        EXPECT_EQ(platform::FolderPhotoLibrary::isImageName(name), photo) << name;
        EXPECT_EQ(isImageFile(name), photo) << name;
        EXPECT_EQ(platform::FolderPhotoLibrary::isVideoName(name), video) << name;
        EXPECT_EQ(isVideoFile(name), video) << name;
    }
}

} // namespace
