// Image sizes from file headers. Only the few fields that state the size are read; the
// decoding itself is left to the image library.
#include "pf_image_header.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

uint32_t Big16(const unsigned char* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t Big32(const unsigned char* p) { return (Big16(p) << 16) | Big16(p + 2); }
uint32_t Little16(const unsigned char* p) { return (uint32_t{p[1]} << 8) | p[0]; }
uint32_t Little32(const unsigned char* p) { return (Little16(p + 2) << 16) | Little16(p); }

bool ReadAt(FILE* f, long at, unsigned char* to, size_t n) {
    return std::fseek(f, at, SEEK_SET) == 0 && std::fread(to, 1, n, f) == n;
}

// The size from the first start-of-frame marker; markers before it are skipped by their
// lengths. The scan ends at the start of the compressed data or the end of the file.
void JpegSize(FILE* f, PfImageHeader& h) {
    long at = 2;
    for (int markers = 0; markers < 100000; ++markers) {
        unsigned char m[4];
        if (!ReadAt(f, at, m, 2) || m[0] != 0xFF) return;
        if (m[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const unsigned char code = m[1];
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (code == 0xD9 || code == 0xDA) return;
        if (!ReadAt(f, at + 2, m, 2)) return;
        const long length = static_cast<long>(Big16(m));
        if (length < 2) return;
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            unsigned char s[5];
            if (!ReadAt(f, at + 4, s, 5)) return;
            h.height = Big16(s + 1);
            h.width = Big16(s + 3);
            return;
        }
        at += 2 + length;
    }
}

// The width and length tags of the first image directory.
void TiffSize(FILE* f, const unsigned char* head, PfImageHeader& h) {
    const bool little = head[0] == 'I';
    auto u16 = [little](const unsigned char* p) { return little ? Little16(p) : Big16(p); };
    auto u32 = [little](const unsigned char* p) { return little ? Little32(p) : Big32(p); };
    const uint32_t directory = u32(head + 4);
    unsigned char n[2];
    if (directory > 0x7FFFFFFF || !ReadAt(f, static_cast<long>(directory), n, 2)) return;
    const uint32_t entries = u16(n);
    for (uint32_t i = 0; i < entries; ++i) {
        unsigned char e[12];
        if (!ReadAt(f, static_cast<long>(directory) + 2 + 12 * static_cast<long>(i), e, 12)) return;
        const uint32_t tag = u16(e), type = u16(e + 2);
        if (tag != 256 && tag != 257) continue;
        const int64_t value = type == 3 ? u16(e + 8) : (type == 4 ? u32(e + 8) : 0);
        (tag == 256 ? h.width : h.height) = value;
    }
}

}  // namespace

PfImageHeader PfReadImageHeader(FILE* f, bool tgaByName) {
    PfImageHeader h;
    unsigned char b[32] = {};
    if (std::fseek(f, 0, SEEK_SET) != 0) return h;
    const size_t n = std::fread(b, 1, sizeof b, f);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::memcmp(b, kPng, 8) == 0) {
        h.kind = PfImageKind::Png;
        if (n >= 24 && std::memcmp(b + 12, "IHDR", 4) == 0) {
            h.width = Big32(b + 16);
            h.height = Big32(b + 20);
        }
    } else if (n >= 2 && b[0] == 'B' && b[1] == 'M') {
        h.kind = PfImageKind::Bmp;
        if (n >= 26 && Little32(b + 14) == 12) {  // the old OS/2 header has 16-bit sizes
            h.width = Little16(b + 18);
            h.height = Little16(b + 20);
        } else if (n >= 26) {
            h.width = static_cast<int32_t>(Little32(b + 18));
            h.height = static_cast<int32_t>(Little32(b + 22));
            if (h.height < 0) h.height = -h.height;  // rows stored top-down
        }
    } else if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        h.kind = PfImageKind::Jpeg;
        JpegSize(f, h);
    } else if (n >= 8 && (std::memcmp(b, "II*\0", 4) == 0 || std::memcmp(b, "MM\0*", 4) == 0)) {
        h.kind = PfImageKind::Tiff;
        TiffSize(f, b, h);
    } else if (tgaByName && n >= 18) {
        static const unsigned char kTypes[] = {1, 2, 3, 9, 10, 11};
        if (std::find(std::begin(kTypes), std::end(kTypes), b[2]) != std::end(kTypes)) {
            if (b[1] <= 1) h.kind = PfImageKind::Tga;
            // The decoder reads any colour-map byte, and decodes a size the file claims
            // a read at a time: the size is told whatever that byte is, so that a size
            // above the limit is refused before the decoder spends minutes on it.
            h.width = Little16(b + 12);
            h.height = Little16(b + 14);
        }
    }
    std::fseek(f, 0, SEEK_SET);
    return h;
}
