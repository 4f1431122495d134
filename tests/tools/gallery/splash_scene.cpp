// The start-up splash, filling the window.
#include "scenes.h"

#include "app/home/splash_screen.h"

#include <QVBoxLayout>

namespace {

void splashScene(QWidget *home) {
    auto *layout = new QVBoxLayout(home);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new quaylet::SplashScreen);
}

const gallery::SceneRegistrar registered{"splash", splashScene};

} // namespace
