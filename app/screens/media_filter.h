#pragma once

#include "app/devices/media_library.h"
#include "app/screens/icons.h"

#include <array>
#include <optional>

namespace quaylet {

class AppLocalizations;

// The filters of the send pane's photo-library view, in display order.
enum class MediaFilter { all, photos, videos, album };
inline constexpr std::array<MediaFilter, 4> mediaFilters{MediaFilter::all, MediaFilter::photos,
                                                         MediaFilter::videos, MediaFilter::album};

icons::Icon mediaFilterIcon(MediaFilter filter);
// The kind a filter keeps; none for `all` and `album`.
std::optional<MediaKind> mediaFilterKind(MediaFilter filter);
// True when the filter has no kind or the item is of its kind.
bool mediaFilterMatches(MediaFilter filter, const MediaAsset &item);
QString mediaFilterLabel(MediaFilter filter, const AppLocalizations &l10n);

} // namespace quaylet
