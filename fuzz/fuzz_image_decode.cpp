// Image files through the real platform loader: the header check that refuses oversized
// images, the decoders, and the conversion to the engine's pixel layout.
#include <cstring>

#include "fuzz_files.h"
#include "pf_graphics.h"

namespace {

// The loader picks TGA by the file's name, every other kind by its content.
const char* NameFor(const uint8_t* data, size_t size) {
    auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
    if (starts("\x89PNG", 4)) return "in.png";
    if (starts("\xFF\xD8", 2)) return "in.jpg";
    if (starts("BM", 2)) return "in.bmp";
    if (starts("II", 2) || starts("MM", 2)) return "in.tif";
    return "in.tga";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Folder() + NameFor(data, size);
    fuzz::WriteFile(path, data, size);
    const int32_t image = PfImageLoad(path);
    if (image != 0) {
        // A loaded image has a size within the limit.
        const int32_t w = PfImageWidth(image), h = PfImageHeight(image);
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || int64_t{w} * h > int64_t{64} * 1024 * 1024) __builtin_trap();
        PfImageFree(image);
    }
    return 0;
}
