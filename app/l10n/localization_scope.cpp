/*
 * Keeps the current catalogue of an object tree. A new catalogue is loaded only when the resolved
 * locale changes, and each replaced one is kept alive. enclosing finds the scope by walking up the
 * parents.
 */
#include "app/l10n/localization_scope.h"

namespace quaylet {

LocalizationScope::LocalizationScope(const QStringList &preferredLocales, QObject *parent)
    : QObject(parent), localizations_(AppLocalizations::delegate.load(resolveAppLocale(preferredLocales)).result()) {}

LocalizationScope::~LocalizationScope() = default;

bool LocalizationScope::setPreferredLocales(const QStringList &preferredLocales) {
    const QString locale = resolveAppLocale(preferredLocales);
    // Lists that resolve to the current locale load nothing and emit nothing.
    if (locale == localizations_->localeName()) return false;
    // The old catalogue is retired rather than dropped, so references into it stay valid.
    retired_.push_back(std::move(localizations_));
    localizations_ = AppLocalizations::delegate.load(locale).result();
    emit localizationsChanged(localizations_->localeName());
    return true;
}

const LocalizationScope *LocalizationScope::enclosing(const QObject *context) {
    for (const QObject *object = context; object != nullptr; object = object->parent()) {
        if (const auto *scope = qobject_cast<const LocalizationScope *>(object)) return scope;
        if (const auto *scope = object->findChild<LocalizationScope *>(QString(), Qt::FindDirectChildrenOnly)) {
            return scope;
        }
    }
    return nullptr;
}

} // namespace quaylet
