// Saves what the X display shows (the whole primary screen) as a PNG file:
//   screenshot OUT.png
// For checking the real window under Xvfb, where no other screenshot tool is
// installed: QT_QPA_PLATFORM=xcb DISPLAY=:N screenshot /tmp/shot.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot OUT.png\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "screenshot: no screen\n");
        return 1;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screenshot: could not grab or save the screen\n");
        return 1;
    }
    return 0;
}
