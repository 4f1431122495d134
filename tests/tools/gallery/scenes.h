#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

class QWidget;

namespace quaylet {
class HomeLayout;
struct HomeFields;
} // namespace quaylet

namespace gallery {

// One named picture of the screens. `build` fills `home` (the home page of a
// main window content with English texts) and may open dialogs over it; it
// runs once for each window size.
struct Scene {
    QString name;
    std::function<void(QWidget *home)> build;
};

std::vector<Scene> &scenes();

// Device names the scenes make too long for any row on purpose, to show how
// the screens cut them: they may be cut wherever they stand.
inline constexpr QStringView tooLongLaptopName = u"Studio laptop with a very long name that does not fit on one line";
inline constexpr QStringView tooLongPhoneName = u"Maya’s phone with a name too long for its tile";

// The home screen's frame filling `home`, past the splash, over controllers
// whose services are never called: the scene sets the fields it shows.
quaylet::HomeLayout *homeFrame(QWidget *home, const std::function<void(quaylet::HomeFields &)> &fields);

// Adds a scene at start-up: `static gallery::SceneRegistrar r{"name", build};`
struct SceneRegistrar {
    SceneRegistrar(const char *name, std::function<void(QWidget *home)> build) {
        scenes().push_back({QString::fromUtf8(name), std::move(build)});
    }
};

} // namespace gallery
