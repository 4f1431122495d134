#pragma once

#include "app/home/home_controllers.h"
#include "app/home/main.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace quaylet {

class HomeLayout;

// The home screen: the splash while start-up runs, then the home layout. It owns
// the home state and its controllers for as long as it exists.
class QuayletHome : public QWidget {
    Q_OBJECT
public:
    explicit QuayletHome(const AppPlatform &platform, QWidget *parent = nullptr);
    // For tests: controllers over services of their own.
    explicit QuayletHome(HomeServices services, QWidget *parent = nullptr);
    ~QuayletHome() override;

    const detail::HomeControllers &controllers() const { return controllers_; }
    HomeLayout *homeLayout() const { return layout_; }

    // The application's state as Qt reports it; only a return to the
    // foreground counts, not the first activation after start.
    void applicationStateChanged(Qt::ApplicationState state);

private:
    void build();
    void rebuild();

    detail::HomeControllers controllers_;
    QStackedLayout *pages_ = nullptr;
    QPointer<QWidget> splash_;
    HomeLayout *layout_ = nullptr;
    bool wasActive_ = false;
    bool leftForeground_ = false;
};

} // namespace quaylet
