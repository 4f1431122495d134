/*
 * Builds the root widget: a QuayletHome inside a ScreenScope that fills the widget with no
 * margins, installs Qt translations for the scope's locale, and passes the platform's
 * reduce-motion setting to the scope now and on every change.
 */
#include "app/home/quaylet_app.h"

#include "app/home/quaylet_home.h"
#include "app/l10n/localization_scope.h"
#include "app/l10n/qt_translations.h"
#include "app/screens/screen_scope.h"
#include "platform/motion_setting.h"

#include <QVBoxLayout>

namespace quaylet {

QuayletApp::QuayletApp(AppPlatform platform, QWidget *parent) : QWidget(parent), platform_(std::move(platform)) {
    setObjectName(QStringLiteral("quayletApp"));
    setWindowTitle(QString::fromLatin1(title));
    auto *home = new QuayletHome(platform_);
    scope_ = new ScreenScope(home, *platform_.transfer.clock, platform_.preferredLocales, platform_.screen, this);
    installQtTranslations(scope_->localization().localeName());
    // With no motion setting the scope keeps its own default; a setting that has no value yet
    // still forwards later changes.
    if (platform::MotionSetting *motion = platform_.motion) {
        if (const auto reduce = motion->reduceMotion()) scope_->setReduceMotion(*reduce);
        connect(motion, &platform::MotionSetting::reduceMotionChanged, scope_, &ScreenScope::setReduceMotion);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope_);
}

} // namespace quaylet
