#pragma once

#include "app/home/main.h"

#include <QWidget>

namespace quaylet {

class ScreenScope;

// The root of the interface: the screen scope (localisation, navigation, notes)
// around the home screen.
class QuayletApp : public QWidget {
    Q_OBJECT
public:
    explicit QuayletApp(AppPlatform platform, QWidget *parent = nullptr);

    ScreenScope &scope() const { return *scope_; }

    static constexpr auto title = "Quaylet";

private:
    AppPlatform platform_;
    ScreenScope *scope_;
};

} // namespace quaylet
