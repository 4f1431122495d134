#include "app/home/quaylet_home.h"

namespace quaylet {

QuayletHome::QuayletHome(const AppPlatform &, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quayletHome"));
}

} // namespace quaylet
