// Renders the still brand mark to the raster asset the title bars and the
// window icon show:
//   render_mark OUT.png [SIDE]     (SIDE defaults to 512)
// The committed assets/brand/quaylet_mark.png is its output; a test checks that
// it still matches a fresh render.
#include "app/screens/brand_mark.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication application(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: render_mark OUT.png [SIDE]\n");
        return 2;
    }
    const int side = argc == 3 ? std::atoi(argv[2]) : 512;
    if (side < 16 || side > 4096) {
        std::fprintf(stderr, "render_mark: SIDE must lie between 16 and 4096\n");
        return 2;
    }
    if (!quaylet::renderBrandMarkImage(side).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "render_mark: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
