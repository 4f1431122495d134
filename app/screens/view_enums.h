#pragma once

#include "app/screens/icons.h"

#include <array>

namespace quaylet {

// The tabs of the wide library pane, in display order.
enum class DeskSource { files, received };
inline constexpr std::array<DeskSource, 2> deskSources{DeskSource::files, DeskSource::received};

// The tabs of the wide side column, in display order.
enum class AsideTab { devices, transfers };
inline constexpr std::array<AsideTab, 2> asideTabs{AsideTab::devices, AsideTab::transfers};

constexpr icons::Icon deskSourceIcon(DeskSource source) {
    return source == DeskSource::files ? icons::Icon::folder : icons::Icon::moveToInbox;
}

constexpr icons::Icon asideTabIcon(AsideTab tab) {
    return tab == AsideTab::devices ? icons::Icon::devices : icons::Icon::swapVert;
}

} // namespace quaylet
