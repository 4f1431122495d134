// Our own standard control labels, and Qt's own controls following the
// catalogue's language.
#include "app/l10n/app_localizations.h"
#include "app/l10n/qt_translations.h"
#include "app/l10n/toolkit_labels.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// Collects the nine labels in a fixed order, so two sets can be compared as one list.
QStringList allLabels(const ToolkitLabels &labels) {
    return {labels.cancel, labels.deleteLabel, labels.selectAll, labels.refresh, labels.close,
            labels.dismiss, labels.alert, labels.showMenu, labels.back};
}

TEST(ToolkitLabels, EnglishWords) {
    const ToolkitLabels &english = toolkitLabels(u"en");
    EXPECT_EQ(allLabels(english), (QStringList{u"Cancel"_s, u"Delete"_s, u"Select all"_s, u"Refresh"_s, u"Close"_s,
                                               u"Dismiss"_s, u"Alert"_s, u"Show menu"_s, u"Back"_s}));
    // An unknown code and an empty code both return the very same English object, not a copy of
    // it.
    EXPECT_EQ(&toolkitLabels(u"nl"), &english);
    EXPECT_EQ(&toolkitLabels(u""), &english);
}

TEST(ToolkitLabels, EveryCatalogueLanguageHasItsOwnCompleteSet) {
    const QStringList english = allLabels(toolkitLabels(u"en"));
    for (const QString &code : appSupportedLocales()) {
        SCOPED_TRACE(code.toStdString());
        const ToolkitLabels &labels = toolkitLabels(code);
        EXPECT_EQ(labels.languageCode, code);
        // A region suffix maps to the same object as the bare language, so lookup goes by language
        // alone.
        EXPECT_EQ(&toolkitLabels(code + u"_XX"_s), &labels); // region ignored
        for (const QString &label : allLabels(labels)) EXPECT_FALSE(label.trimmed().isEmpty());
        if (code != u"en") {
            // Each non-English set has to differ from English somewhere, which catches a set
            // copied over untranslated.
            EXPECT_NE(allLabels(labels), english);
        }
    }
}

// Installed Qt translations are global to the process. The destructor puts English back even when
// an ASSERT leaves the test early.
struct QtTranslationsGuard {
    ~QtTranslationsGuard() { installQtTranslations(u"en"_s); }
};

// Translates the source text Cancel in Qt's QPlatformTheme context, so the result shows which Qt
// translation is currently installed.
QString qtCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

TEST(QtTranslations, QtControlsFollowTheLanguageWhereQtHasIt) {
    QtTranslationsGuard guard;
    ASSERT_TRUE(installQtTranslations(u"de"_s));
    EXPECT_EQ(qtCancel(), u"Abbrechen"_s);

    // Switching replaces the earlier translation instead of stacking on it.
    ASSERT_TRUE(installQtTranslations(u"pt"_s));
    EXPECT_EQ(qtCancel(), u"Cancelar"_s);

    // Qt has no Hindi: its controls fall back to English, not stay Portuguese.
    EXPECT_FALSE(installQtTranslations(u"hi"_s));
    EXPECT_EQ(qtCancel(), u"Cancel"_s);

    // English reports success even though its text is the untranslated source.
    EXPECT_TRUE(installQtTranslations(u"en"_s));
    EXPECT_EQ(qtCancel(), u"Cancel"_s);
    // A folder holding no translation files gives false, even for a language Qt does have.
    EXPECT_FALSE(installQtTranslations(u"de"_s, u"/nonexistent-folder"_s));
}

TEST(QtTranslations, OurLabelsSayWhatQtsControlsSay) {
    QtTranslationsGuard guard;
    for (const QString &code : appSupportedLocales()) {
        SCOPED_TRACE(code.toStdString());
        const bool qtHasIt = installQtTranslations(code);
        const QSet<QString> withoutQt = {u"hi"_s, u"id"_s, u"vi"_s};
        // Exactly hi, id and vi lack a Qt translation. Every other supported code must install
        // one.
        EXPECT_EQ(qtHasIt, !withoutQt.contains(code));
        // English is skipped because Qt's texts there are the source texts themselves.
        if (!qtHasIt || code == u"en") continue;
        const ToolkitLabels &labels = toolkitLabels(code);
        EXPECT_EQ(labels.cancel, qtCancel());
        EXPECT_EQ(labels.close, QCoreApplication::translate("QPlatformTheme", "Close"));
        EXPECT_EQ(labels.selectAll, QCoreApplication::translate("QLineEdit", "Select All"));
        EXPECT_EQ(labels.deleteLabel, QCoreApplication::translate("QLineEdit", "Delete"));
    }
}

} // namespace
} // namespace quaylet
