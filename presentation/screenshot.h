// F12: the screen as it is shown, saved for the author.
#pragma once
#include <string>

// Writes the back buffer (what the last flip showed) as a PNG into screenshots/ in the
// world folder, named by local date and time. Returns the file written, "" on failure.
std::string TakeScreenshot();
