#pragma once

#include "app/home/main.h"

#include <QWidget>

namespace quaylet {

// The home screen: the splash while start-up runs, then the home layout.
class QuayletHome : public QWidget {
    Q_OBJECT
public:
    explicit QuayletHome(const AppPlatform &platform, QWidget *parent = nullptr);
};

} // namespace quaylet
