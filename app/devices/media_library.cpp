/*
 * Defines the media library interface's virtual destructor out of line.
 */
#include "app/devices/media_library.h"

namespace quaylet {

MediaLibrary::~MediaLibrary() = default;

} // namespace quaylet
