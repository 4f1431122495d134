#pragma once

// The owner of the current catalogue for a tree of objects. The main window
// creates one as its child; every widget and dialog below the window then
// finds it through AppLocalizations::of(widget).

#include "app/l10n/app_localizations.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace quaylet {

class LocalizationScope : public QObject {
    Q_OBJECT

public:
    // Chooses the language from `preferredLocales` at once (production passes
    // systemPreferredLocales()).
    explicit LocalizationScope(const QStringList &preferredLocales, QObject *parent = nullptr);
    ~LocalizationScope() override;

    const AppLocalizations &localizations() const { return *localizations_; }
    const QString &localeName() const { return localizations_->localeName(); }

    // Chooses the language again after the user's preferred languages changed.
    // A new catalogue replaces the current one only when the chosen language
    // differs; then localizationsChanged is emitted and screens built from now
    // on speak it. Returns whether it changed.
    bool setPreferredLocales(const QStringList &preferredLocales);

    // The scope that `context` itself is, or that is a direct child of the
    // context or of one of its ancestors, nearest first; nullptr when none.
    static const LocalizationScope *enclosing(const QObject *context);

signals:
    void localizationsChanged(const QString &localeName);

private:
    std::shared_ptr<const AppLocalizations> localizations_;
    // A replaced catalogue stays alive as long as the scope: a screen that has
    // not been rebuilt yet may still hold a reference to it.
    std::vector<std::shared_ptr<const AppLocalizations>> retired_;
};

} // namespace quaylet
