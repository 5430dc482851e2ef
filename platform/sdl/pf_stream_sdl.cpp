// SDL's reading of files the platform opened: images, sounds and the font are opened as
// regular files only (pf_files.h) and handed to SDL as a stream of this file's.
#include "sdl/pf_sdl_internal.h"

namespace {

std::FILE* FileOf(SDL_RWops* rw) { return static_cast<std::FILE*>(rw->hidden.unknown.data1); }

int64_t Tell(std::FILE* f) {
#if defined(_WIN32)
    return _ftelli64(f);
#else
    return ftello(f);
#endif
}

int SeekTo(std::FILE* f, int64_t offset, int whence) {
#if defined(_WIN32)
    return _fseeki64(f, offset, whence);
#else
    return fseeko(f, static_cast<off_t>(offset), whence);
#endif
}

Sint64 Seek(SDL_RWops* rw, Sint64 offset, int whence) {
    const int from = whence == RW_SEEK_SET ? SEEK_SET : whence == RW_SEEK_CUR ? SEEK_CUR : SEEK_END;
    if (SeekTo(FileOf(rw), offset, from) != 0) return SDL_SetError("cannot seek in the file");
    return Tell(FileOf(rw));
}

Sint64 Size(SDL_RWops* rw) {
    std::FILE* f = FileOf(rw);
    const int64_t here = Tell(f);
    if (here < 0 || SeekTo(f, 0, SEEK_END) != 0) return -1;
    const int64_t size = Tell(f);
    SeekTo(f, here, SEEK_SET);
    return size;
}

size_t Read(SDL_RWops* rw, void* buffer, size_t size, size_t count) {
    const size_t n = std::fread(buffer, size, count, FileOf(rw));
    if (n == 0 && std::ferror(FileOf(rw))) SDL_SetError("cannot read the file");
    return n;
}

size_t Write(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("the file is open for reading");
    return 0;
}

int Close(SDL_RWops* rw) {
    const int result = std::fclose(FileOf(rw));
    SDL_FreeRW(rw);
    return result == 0 ? 0 : SDL_SetError("cannot close the file");
}

}  // namespace

SDL_RWops* PfSdlStreamFromFile(std::FILE* file) {
    if (!file) return nullptr;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    // A stream of this file's own, not SDL's stdio one: SDL_image in a web page would take
    // a stdio stream's FILE from where this one keeps something else.
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = Size;
    rw->seek = Seek;
    rw->read = Read;
    rw->write = Write;
    rw->close = Close;
    rw->hidden.unknown.data1 = file;
    return rw;
}
