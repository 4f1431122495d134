#pragma once

namespace platform {

// Raises this process's soft limit of open files to its hard limit. The LAN
// sweep alone keeps up to 256 sockets open, on top of every connection being
// served; the usual soft limit of 1,024 leaves too little room. Answers
// whether the soft limit now equals the hard one.
bool raiseOpenFileLimit();

} // namespace platform
