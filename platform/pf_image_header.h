// What an image file's header declares, read without decoding the image, so that a file
// can be refused before a decoder sizes its memory by what the file claims.
#pragma once
#include <cstdint>
#include <cstdio>

enum class PfImageKind { Unknown, Png, Jpeg, Bmp, Tiff, Tga };

struct PfImageHeader {
    PfImageKind kind = PfImageKind::Unknown;
    int64_t width = 0;  // 0 when the header could not be read as far as the size
    int64_t height = 0;
};

// Reads the stream from its start and leaves it there. JPEG and TIFF are followed through
// their markers to the size. TGA has no signature: it is taken only when `tgaByName` is
// set (the file is named .tga) and its header has a colour map and type decoders know.
PfImageHeader PfReadImageHeader(FILE* f, bool tgaByName);
