// Finding the catalogue of a widget's localisation scope, and replacing it
// when the preferred languages change.
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "tests/support/test_support.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace quaylet {
namespace {

using namespace Qt::StringLiterals;

// The dialog is a top-level window of its own, yet it and its label resolve to the window's scope,
// so the lookup is expected to follow QObject parents rather than stop at a window boundary. The
// scope object also resolves to itself.
TEST(LocalizationScope, WidgetsAndDialogsBelowTheWindowFindItsCatalogue) {
    QWidget window;
    auto *scope = new LocalizationScope({u"nl"_s, u"de_AT"_s}, &window);
    auto *pane = new QWidget(&window);
    auto *label = new QLabel(pane);
    QDialog dialog(&window); // a separate top-level window, still a child of the main window
    auto *dialogLabel = new QLabel(&dialog);

    for (const QObject *context : {static_cast<const QObject *>(&window), static_cast<const QObject *>(pane),
                                   static_cast<const QObject *>(label), static_cast<const QObject *>(dialogLabel),
                                   static_cast<const QObject *>(scope)}) {
        EXPECT_EQ(&AppLocalizations::of(context), &scope->localizations());
    }
    // nl has no catalogue of its own (toolkitLabels falls back to English for it too), so the next
    // preference, de_AT, is used and reduced to its language, de.
    EXPECT_EQ(AppLocalizations::of(label).localeName(), u"de"_s);
}

TEST(LocalizationScope, TheNearestScopeWins) {
    QWidget window;
    new LocalizationScope({u"fr"_s}, &window);
    QWidget preview(&window);
    new LocalizationScope({u"ja"_s}, &preview);
    QLabel inner(&preview);
    // The label's nearest ancestor holding a scope is preview, so it gets ja. The window above it
    // still answers fr.
    EXPECT_EQ(AppLocalizations::of(&inner).localeName(), u"ja"_s);
    EXPECT_EQ(AppLocalizations::of(&window).localeName(), u"fr"_s);
}

TEST(LocalizationScope, OutsideAScopeIsAFailedCheck) {
    QWidget orphan;
    QLabel label(&orphan);
    // Neither a widget with no scope above it nor a null context gets a default catalogue; both
    // throw.
    EXPECT_THROW(AppLocalizations::of(&label), platform::StateError);
    EXPECT_THROW(AppLocalizations::of(nullptr), platform::StateError);
    try {
        AppLocalizations::of(&label);
    } catch (const platform::StateError &error) {
        // The message has to carry the "Bad state: " prefix and name the class of the context that
        // failed, here QLabel.
        EXPECT_TRUE(error.message().startsWith(u"Bad state: "_s)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(u"QLabel"_s)) << error.message().toStdString();
    }
}

TEST(LocalizationScope, ReloadsOnlyWhenTheChosenLanguageChanges) {
    LocalizationScope scope({u"pt_BR"_s});
    QSignalSpy changed(&scope, &LocalizationScope::localizationsChanged);
    const AppLocalizations *first = &scope.localizations();

    // pt_PT reduces to pt, the language already chosen for pt_BR, so the call returns false and
    // the same catalogue object stays in place without a signal.
    EXPECT_FALSE(scope.setPreferredLocales({u"pt_PT"_s, u"en"_s})); // same language: kept
    EXPECT_EQ(&scope.localizations(), first);
    EXPECT_EQ(changed.count(), 0);

    // nl is skipped again, so ru is chosen. The signal's first argument carries the new locale
    // name.
    EXPECT_TRUE(scope.setPreferredLocales({u"nl"_s, u"ru"_s}));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), u"ru"_s);
    EXPECT_EQ(scope.localeName(), u"ru"_s);
    // A screen not rebuilt yet may still use the catalogue it fetched before.
    EXPECT_EQ(first->localeName(), u"pt"_s);
    EXPECT_FALSE(first->actionOk().isEmpty());

    // "C" resolves to en, which differs from ru, so this counts as a change.
    EXPECT_TRUE(scope.setPreferredLocales({u"C"_s}));
    EXPECT_EQ(scope.localeName(), u"en"_s);
}

} // namespace
} // namespace quaylet
