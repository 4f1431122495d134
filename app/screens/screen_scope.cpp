/*
 * Creates the main window's content root and lets any widget below it find it. The constructor
 * creates the localisation scope, puts the navigation stack in a margin-free layout and adds the
 * note overlay. maybeOf and of walk up the parent chain. reduceMotion and windowSize answer from
 * an override, then the injected environment, then a default.
 */
#include "app/screens/screen_scope.h"

#include "app/l10n/localization_scope.h"
#include "app/screens/navigation_stack.h"
#include "app/screens/note_overlay.h"
#include "platform/errors.h"

#include <QVBoxLayout>

namespace quaylet {

ScreenScope::ScreenScope(QWidget *home, platform::Clock &clock, const QStringList &preferredLocales,
                         ScreenEnvironment environment, QWidget *parent)
    : QWidget(parent), clock_(clock), environment_(std::move(environment)),
      localization_(new LocalizationScope(preferredLocales, this)) {
    setObjectName(QStringLiteral("screenScope"));
    navigation_ = new NavigationStack(home, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigation_);
    // Created after the layout is set and never added to it.
    notes_ = new NoteOverlay(this, clock_);
}

ScreenScope *ScreenScope::maybeOf(const QWidget *context) {
    // Follows parentWidget() up from context itself, so the first ScreenScope found is the nearest
    // one.
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<ScreenScope *>(const_cast<QWidget *>(w))) return scope;
    }
    return nullptr;
}

ScreenScope &ScreenScope::of(const QWidget *context) {
    if (ScreenScope *scope = maybeOf(context)) return *scope;
    throw platform::StateError(QStringLiteral("no screen scope encloses this widget"));
}

bool ScreenScope::reduceMotion() const {
    // An explicit setReduceMotion wins. Next comes the environment's answer, and if the
    // environment has no function, or its answer is empty, the result is false.
    if (reduceMotion_) return *reduceMotion_;
    if (!environment_.reduceMotion) return false;
    return environment_.reduceMotion().value_or(false);
}

void ScreenScope::setReduceMotion(bool reduce) {
    // The signal fires only when the effective value changes, compared with what reduceMotion()
    // answered before the override.
    const bool before = reduceMotion();
    reduceMotion_ = reduce;
    if (before != reduce) emit reduceMotionChanged(reduce);
}

QSize ScreenScope::windowSize() const {
    // An injected size replaces the real window's size.
    if (environment_.windowSize) return environment_.windowSize();
    return window()->size();
}

} // namespace quaylet
