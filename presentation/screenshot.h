// F12: the screen as it is shown, saved for the author.
#pragma once
#include <string>

// Writes the back buffer as a PNG into screenshots/ in the world folder, named by local
// date and time; when that folder cannot be made or written (a read-only world), into the
// user's pictures folder (PfPicturesFolder), made if missing. Returns the file written,
// "" on failure. Call once the frame is drawn and before its flip: a frame drawn straight
// into the window is gone after it.
std::string TakeScreenshot();
// F12 asks for one; the frame node takes it once the frame is complete.
void RequestScreenshot();
// The asked-for screenshot, if any: the file written, "" when none was asked or it failed.
std::string TakeRequestedScreenshot();
