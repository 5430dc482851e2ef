// The folder watch in a web page: the page's files change only when the page puts a new
// world in, and then it starts the world again itself. There is nothing to watch, so a
// watch cannot start and --watch is off, as on a desktop folder that cannot be watched.
#include "pf_watch_internal.h"

bool PfWatchNativeRoot(const std::string& /*folder*/, std::string& /*root*/) { return false; }
PfWatchTree PfWatchNativeScan() { return {}; }
bool PfWatchNativeStart() { return false; }
void PfWatchNativeStop() {}
void PfWatchNativeDrain() {}
bool PfWatchNativeKnows(const std::string& /*rel*/) { return false; }
