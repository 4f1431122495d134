#pragma once

#include <QSize>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace platform {
class Clock;
}

namespace quaylet {

class LocalizationScope;
class NavigationStack;
class NoteOverlay;

// What the screens ask of the platform while they build, injectable so tests
// and the gallery decide it.
struct ScreenEnvironment {
    // The platform's "reduce motion" setting; none when the platform gives none.
    std::function<std::optional<bool>()> reduceMotion;
    // The size of the window the screens lie in; none asks the window itself.
    std::function<QSize()> windowSize;
};

// The content of the main window: the localisation scope (so that
// AppLocalizations::of works below it), the navigation stack of pages over the
// home screen, the bottom note overlay and the screen environment. Every
// screen and dialog lies below one, and finds it with of().
class ScreenScope : public QWidget {
    Q_OBJECT
public:
    // `preferredLocales`: the user's preferred languages, best first (the host
    // passes systemPreferredLocales()).
    ScreenScope(QWidget *home, platform::Clock &clock, const QStringList &preferredLocales,
                ScreenEnvironment environment = {}, QWidget *parent = nullptr);

    // The scope enclosing `context` (itself, an ancestor, or for a dialog the
    // scope of the window it belongs to). of() throws platform::StateError when
    // there is none: every screen lies below one.
    static ScreenScope &of(const QWidget *context);
    static ScreenScope *maybeOf(const QWidget *context);

    LocalizationScope &localization() const { return *localization_; }
    NavigationStack &navigation() const { return *navigation_; }
    NoteOverlay &notes() const { return *notes_; }
    platform::Clock &clock() const { return clock_; }

    // Animations stand still when this is true; false when the platform says nothing.
    bool reduceMotion() const;
    // The platform's setting as it was read or has just changed; it takes the
    // place of the environment's answer from now on.
    void setReduceMotion(bool reduce);
    QSize windowSize() const;
    void setEnvironment(ScreenEnvironment environment) { environment_ = std::move(environment); }

signals:
    // reduceMotion() changed: animations stop or start again at once.
    void reduceMotionChanged(bool reduce);

private:
    platform::Clock &clock_;
    ScreenEnvironment environment_;
    std::optional<bool> reduceMotion_; // set by setReduceMotion
    LocalizationScope *localization_;
    NavigationStack *navigation_;
    NoteOverlay *notes_;
};

} // namespace quaylet
