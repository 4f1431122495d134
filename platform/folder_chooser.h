#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace platform {

// Lets the user pick one folder. choose() returns at once; `done` is called
// once, later, on the main thread, with the folder or none when cancelled.
class FolderChooser {
public:
    using Done = std::function<void(std::optional<QString>)>;

    virtual ~FolderChooser() = default;
    virtual void choose(Done done) = 0;
};

// The desktop's folder dialog, default button "Choose". It is opened without a
// nested event loop, so the application keeps running while it is shown.
class DialogFolderChooser : public FolderChooser {
public:
    void choose(Done done) override;
};

} // namespace platform
