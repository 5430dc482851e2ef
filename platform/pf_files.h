// Text files and folders. Content is written on case-insensitive systems with "\"
// separators: both "\" and "/" are accepted, and a path that does not exist as
// written is resolved component by component without regard to case.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

void PfFilesStart();
void PfFilesShutdown();
// The one way the engine opens a file it reads by name: only a regular file opens, at
// once, so that a pipe, device or folder where content expects a file can never block
// or confuse a reader. The path is used as given (resolve it first); null otherwise.
FILE* PfOpenRegularFile(const std::string& path);
// The whole of a regular file (opened as PfOpenRegularFile opens it, the path used as
// given); false when it cannot be opened or read.
bool PfReadWholeFile(const std::string& path, std::string& bytes);
// Replaces the file's contents with `bytes` so that, whenever the program or the machine
// stops, the file holds either all its old bytes or all the new ones: they are written to
// a new file in the same folder, put on disk, and renamed over it. The file keeps its
// permission bits; through a symbolic link, the file it leads to is replaced. When `backup`
// is not empty and the file exists, its old bytes are first kept in `backup` the same way.
// Returns "" on success, else a short reason naming the file; the file is then as it was.
// Only a stop in the middle can leave the new file behind, as "." + name + ".XXXXXX".
std::string PfReplaceFile(const std::string& path, const std::string& bytes, const std::string& backup);
void PfRemoveFile(const std::string& path);
// Handles are int32, 0 on failure.
int32_t PfFileOpenRead(const std::string& path);
// Opens for reading and writing, creating the file if needed and keeping its
// contents; writes go to the end.
int32_t PfFileOpenAppend(const std::string& path);
// A line ends at CR LF, LF, CR or NUL; any length, 8-bit clean; "" at the end.
std::string PfFileReadLine(int32_t file);
int32_t PfFileEof(int32_t file);
// Writes the text followed by CR LF.
void PfFileWriteLine(int32_t file, const std::string& text);
void PfFileClose(int32_t file);
// The working folder with a trailing separator.
std::string PfWorkingFolder();
// Makes `folder` the working folder; false when it is no folder that can be entered.
bool PfSetWorkingFolder(const std::string& folder);
// Creates a folder (its parent must exist); true when it exists afterwards.
bool PfMakeFolder(const std::string& folder);
// The user's pictures folder: $XDG_PICTURES_DIR, else $HOME/Pictures; "" when neither
// is set. It may not exist yet.
std::string PfPicturesFolder();
// Names (not paths) of the entries of a folder that match a pattern of "*" wildcards
// and literal text, compared without regard to case, sorted by name byte by byte.
std::vector<std::string> PfListFolder(const std::string& folder, const std::string& pattern);
// The path as the file system knows it (separators made native, case resolved);
// the path unchanged where nothing matches.
std::string PfResolvePath(const std::string& path);
// The path resolved, and relative to the working folder when it lies below it, without a
// leading "./": a file named as an author knows it, with the system's separators.
std::string PfPathInWorkingFolder(const std::string& path);
