/*
 * Maps each media filter to its icon, its label and the media kind it keeps, and tests an asset
 * against that kind. Each switch names every enumerator; the return after it only serves a value
 * outside them.
 */
#include "app/screens/media_filter.h"

#include "app/l10n/app_localizations.h"

namespace quaylet {

icons::Icon mediaFilterIcon(MediaFilter filter) {
    switch (filter) {
    case MediaFilter::all: return icons::Icon::apps;
    case MediaFilter::photos: return icons::Icon::photo;
    case MediaFilter::videos: return icons::Icon::videocam;
    case MediaFilter::album: return icons::Icon::photoAlbum;
    }
    return icons::Icon::apps;
}

std::optional<MediaKind> mediaFilterKind(MediaFilter filter) {
    switch (filter) {
    case MediaFilter::photos: return MediaKind::image;
    case MediaFilter::videos: return MediaKind::video;
    case MediaFilter::all:
    case MediaFilter::album: return std::nullopt;
    }
    return std::nullopt;
}

bool mediaFilterMatches(MediaFilter filter, const MediaAsset &item) {
    const auto kind = mediaFilterKind(filter);
    // A filter without a kind does not narrow by kind, so `all` and `album` pass every asset here.
    return !kind || *kind == item.kind;
}

QString mediaFilterLabel(MediaFilter filter, const AppLocalizations &l10n) {
    switch (filter) {
    case MediaFilter::all: return l10n.filterAll();
    case MediaFilter::photos: return l10n.permissionPhotos();
    case MediaFilter::videos: return l10n.filterVideos();
    case MediaFilter::album: return l10n.filterQuayletAlbum();
    }
    return {};
}

} // namespace quaylet
