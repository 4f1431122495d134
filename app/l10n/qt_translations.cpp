/*
 * Keeps at most one Qt translator installed, remembered in a guarded pointer and removed before
 * every new install, so only the latest language's Qt strings apply.
 */
#include "app/l10n/qt_translations.h"

#include "app/l10n/app_localizations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace quaylet {
namespace {

QPointer<QTranslator> &installedTranslator() {
    // The QPointer turns null if the translator is deleted elsewhere, such as with the application
    // that parents it.
    static QPointer<QTranslator> translator;
    return translator;
}

void removeInstalled() {
    QPointer<QTranslator> &translator = installedTranslator();
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

bool installQtTranslations(const QString &localeName, const QString &directory) {
    removeInstalled();
    // The old translator is already gone at this point, so a failed call or an English call leaves
    // Qt's controls in English.
    if (QCoreApplication::instance() == nullptr) return false;
    if (normalizedLanguageCode(localeName) == u"en") return true;

    // The locale's likely region picks Qt's file where it has only regional
    // ones: "pt" loads qt_pt_BR, "zh" loads qt_zh_CN.
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory;
    if (!translator->load(QLocale(localeName), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installedTranslator() = translator;
    return true;
}

} // namespace quaylet
