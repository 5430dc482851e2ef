// What an image file's header says about its size, read before any decoder sees the file:
// a size read wrongly either refuses a picture that loads or lets a decoder size its
// memory by a claim that was never checked. Headers are written byte by byte here, as
// each format lays them out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pf_image_header.h"

namespace {

std::string Byte(uint32_t v) { return std::string(1, static_cast<char>(v & 0xFF)); }
std::string Be16(uint32_t v) { return Byte(v >> 8) + Byte(v); }
std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v); }
std::string Le16(uint32_t v) { return Byte(v) + Byte(v >> 8); }
std::string Le32(uint32_t v) { return Le16(v) + Le16(v >> 16); }

// PNG: the signature, then the IHDR chunk whose first fields are width and height.
const std::string PngSignature = "\x89PNG\r\n\x1A\n";
std::string Png(uint32_t w, uint32_t h, const char* chunk = "IHDR") {
    return PngSignature + Be32(13) + chunk + Be32(w) + Be32(h) + std::string("\x08\x06\0\0\0", 5) + Be32(0);
}

// BMP: "BM", the file header, then the info header, which starts with its own size.
std::string Bmp40(int32_t w, int32_t h) {
    return "BM" + Le32(70) + Le32(0) + Le32(54) + Le32(40) + Le32(static_cast<uint32_t>(w)) +
           Le32(static_cast<uint32_t>(h)) + Le16(1) + Le16(24) + Le32(0) + Le32(16) + std::string(16, '\0');
}
std::string BmpOs2(uint32_t w, uint32_t h) {
    return "BM" + Le32(38) + Le32(0) + Le32(26) + Le32(12) + Le16(w) + Le16(h) + Le16(1) + Le16(24) +
           std::string(12, '\0');
}

// JPEG: the start marker, then segments: FF, a code, a big-endian length that counts
// itself, the payload. A frame's payload is precision, height, width, components.
const std::string Soi = "\xFF\xD8";
std::string Segment(uint32_t code, const std::string& payload) {
    return "\xFF" + Byte(code) + Be16(static_cast<uint32_t>(payload.size()) + 2) + payload;
}
std::string Frame(uint32_t code, uint32_t w, uint32_t h) {
    return Segment(code, "\x08" + Be16(h) + Be16(w) + std::string("\x01\x01\x11\x00", 4));
}
const std::string App0 = Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));

// TIFF: the byte order, 42, the offset of the first directory; a directory is a count
// and twelve-byte entries (tag, type, count, value).
std::string TiffEntry(bool little, uint32_t tag, uint32_t type, uint32_t value) {
    auto u16 = little ? Le16 : Be16;
    auto u32 = little ? Le32 : Be32;
    const std::string field = type == 3 ? u16(value) + u16(0) : u32(value);
    return u16(tag) + u16(type) + u32(1) + field;
}
std::string Tiff(bool little, uint32_t directory, uint32_t count, const std::string& entries) {
    auto u16 = little ? Le16 : Be16;
    auto u32 = little ? Le32 : Be32;
    const std::string head = std::string(little ? "II*\0" : "MM\0*", 4) + u32(directory);
    return head + std::string(directory > 8 && directory < 64 ? directory - 8 : 0, '\0') + u16(count) + entries;
}

// TGA: no signature; colour map type at 1, image type at 2, width and height at 12 and 14.
std::string Tga(uint32_t colourMap, uint32_t type, uint32_t w, uint32_t h) {
    return Byte(0) + Byte(colourMap) + Byte(type) + std::string(9, '\0') + Le16(w) + Le16(h) + Byte(32) + Byte(8);
}

struct HeaderCase {
    const char* what;
    std::string bytes;
    bool tgaByName;
    PfImageKind kind;
    int64_t width, height;
};

TEST(ImageHeader, EachFormatGivesItsKindAndSize) {
    using K = PfImageKind;
    const std::string png = Png(70000, 300), bmp = Bmp40(70000, 300);
    const std::string tiffEntries = TiffEntry(true, 254, 4, 0) + TiffEntry(true, 256, 3, 640) +
                                    TiffEntry(true, 257, 4, 70000) + TiffEntry(true, 258, 3, 8);
    const HeaderCase cases[] = {
        {"empty file", "", false, K::Unknown, 0, 0},
        {"PNG", png, false, K::Png, 70000, 300},
        {"PNG cut to its height", png.substr(0, 24), false, K::Png, 70000, 300},
        {"PNG cut inside its height", png.substr(0, 23), false, K::Png, 0, 0},
        {"PNG whose first chunk is no IHDR", Png(70000, 300, "IHDX"), false, K::Png, 0, 0},
        {"PNG signature alone", PngSignature, false, K::Png, 0, 0},
        {"PNG signature cut short", PngSignature.substr(0, 7), false, K::Unknown, 0, 0},

        {"BMP", bmp, false, K::Bmp, 70000, 300},
        {"BMP stored top-down", Bmp40(640, -600), false, K::Bmp, 640, 600},
        {"BMP cut to its height", bmp.substr(0, 26), false, K::Bmp, 70000, 300},
        {"BMP cut inside its height", bmp.substr(0, 25), false, K::Bmp, 0, 0},
        {"BMP of one row stored top-down", Bmp40(640, -1), false, K::Bmp, 640, 1},
        {"old OS/2 BMP with 16-bit sizes", BmpOs2(0x0123, 0x0201), false, K::Bmp, 0x0123, 0x0201},
        {"old OS/2 BMP cut after 26 bytes", BmpOs2(0x0123, 0x0201).substr(0, 26), false, K::Bmp, 0x0123, 0x0201},
        {"old OS/2 BMP cut inside its header", BmpOs2(0x0123, 0x0201).substr(0, 25), false, K::Bmp, 0, 0},
        {"BM alone", "BM", false, K::Bmp, 0, 0},
        {"B alone", "B", false, K::Unknown, 0, 0},

        {"JPEG", Soi + App0 + Frame(0xC0, 772, 258), false, K::Jpeg, 772, 258},
        {"progressive JPEG", Soi + App0 + Frame(0xC2, 0x1234, 0x0FED), false, K::Jpeg, 0x1234, 0x0FED},
        {"JPEG of the last frame kind", Soi + App0 + Frame(0xCF, 5, 6), false, K::Jpeg, 5, 6},
        {"JPEG tables before the frame",
         Soi + App0 + Segment(0xC4, "abc") + Segment(0xC8, "d") + Segment(0xCC, "ef") + Segment(0xBF, "12345") +
             Frame(0xC1, 40, 30),
         false, K::Jpeg, 40, 30},
        {"JPEG fill bytes and markers without a length",
         Soi + "\xFF\xFF\xFF" + "\xFF\xD0\xFF\xD7\xFF\xD8\xFF\x01" + App0 + Frame(0xC0, 17, 19), false, K::Jpeg, 17,
         19},
        {"JPEG segment with only its length", Soi + App0 + Segment(0xE1, "") + Frame(0xC0, 9, 8), false, K::Jpeg, 9, 8},
        {"JPEG segment shorter than its length field", Soi + App0 + "\xFF\xE1" + Be16(1) + Frame(0xC0, 9, 8), false,
         K::Jpeg, 0, 0},
        {"JPEG image data before any frame", Soi + App0 + Segment(0xDA, "x") + Frame(0xC0, 9, 8), false, K::Jpeg, 0, 0},
        // Read as a segment, what follows the end or the image data would lead to a frame.
        {"JPEG end before any frame", Soi + App0 + "\xFF\xD9" + Be16(2) + Frame(0xC0, 9, 8), false, K::Jpeg, 0, 0},
        {"JPEG end right before a frame", Soi + App0 + "\xFF\xD9" + Frame(0xC0, 9, 8), false, K::Jpeg, 0, 0},
        {"JPEG frame cut short", Soi + App0 + Frame(0xC0, 9, 8).substr(0, 8), false, K::Jpeg, 0, 0},
        {"JPEG with no marker where one belongs", Soi + App0 + Byte(0) + Frame(0xC0, 9, 8), false, K::Jpeg, 0, 0},
        {"JPEG start alone", Soi + "\xFF", false, K::Jpeg, 0, 0},
        // The scan follows at most 100000 markers, each fill byte one of them.
        {"JPEG frame as the 100000th marker", Soi + std::string(99999, '\xFF') + Frame(0xC0, 9, 8), false, K::Jpeg, 9,
         8},
        {"JPEG frame after 100000 markers", Soi + std::string(100000, '\xFF') + Frame(0xC0, 9, 8), false, K::Jpeg, 0,
         0},
        {"FF without the rest of a JPEG start", "\xFF" + Byte(0) + "\xFF" + Frame(0xC0, 9, 8), false, K::Unknown, 0, 0},

        {"little-endian TIFF", Tiff(true, 8, 4, tiffEntries), false, K::Tiff, 640, 70000},
        {"big-endian TIFF", Tiff(false, 16, 2, TiffEntry(false, 257, 3, 0x0102) + TiffEntry(false, 256, 4, 0x030405)),
         false, K::Tiff, 0x030405, 0x0102},
        {"TIFF size of a type that holds no size",
         Tiff(true, 8, 2, TiffEntry(true, 256, 5, 9) + TiffEntry(true, 257, 3, 7)), false, K::Tiff, 0, 7},
        // The count says where the directory ends; what follows it is other data.
        {"TIFF entries past the directory's count", Tiff(true, 8, 1, tiffEntries.substr(12, 24)), false, K::Tiff, 640,
         0},
        {"TIFF directory cut short", Tiff(true, 8, 3, tiffEntries.substr(0, 30)), false, K::Tiff, 640, 0},
        {"TIFF directory past the end", Tiff(true, 4000, 1, ""), false, K::Tiff, 0, 0},
        {"TIFF header alone", std::string("II*\0", 4) + Le32(8), false, K::Tiff, 0, 0},
        {"TIFF header cut short", std::string("II*\0", 4) + Le16(8) + Byte(0), false, K::Unknown, 0, 0},

        {"TGA named so", Tga(0, 2, 0x0102, 0x0201), true, K::Tga, 0x0102, 0x0201},
        {"TGA not named so", Tga(0, 2, 0x0102, 0x0201), false, K::Unknown, 0, 0},
        {"TGA with a colour map", Tga(1, 1, 3, 4), true, K::Tga, 3, 4},
        {"TGA, compressed grey", Tga(0, 11, 3, 4), true, K::Tga, 3, 4},
        // The decoder reads it all the same, so its size is told for the limit.
        {"TGA colour map of no known kind", Tga(2, 2, 3, 4), true, K::Unknown, 3, 4},
        {"TGA image type no decoder knows", Tga(0, 4, 3, 4), true, K::Unknown, 0, 0},
        {"TGA header cut short", Tga(0, 2, 3, 4).substr(0, 17), true, K::Unknown, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
        const PfImageHeader h = PfReadImageHeader(f, c.tgaByName);
        EXPECT_EQ(h.kind, c.kind);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
        EXPECT_EQ(std::ftell(f), 0L);  // left at the start for the decoder
        std::fclose(f);
    }
}

// A directory is followed anywhere a signed 32-bit offset reaches and no further, so that
// a file gives the same size on every system, whatever the width of its file offsets.
TEST(ImageHeader, TiffDirectoryIsFollowedUpTo2GiB) {
    if (sizeof(long) < 8) GTEST_SKIP() << "this system cannot seek past 2 GiB";
    struct Case {
        uint32_t directory;
        int64_t width;
    };
    for (const Case& c : {Case{0x7FFFFFFF, 640}, Case{0x80000000u, 0}}) {
        SCOPED_TRACE(c.directory);
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        // Sparse: only the header and the directory take room on disk.
        const std::string head = std::string("II*\0", 4) + Le32(c.directory);
        const std::string directory = Le16(1) + TiffEntry(true, 256, 3, 640);
        ASSERT_EQ(std::fwrite(head.data(), 1, head.size(), f), head.size());
        ASSERT_EQ(std::fseek(f, static_cast<long>(c.directory), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(directory.data(), 1, directory.size(), f), directory.size());
        const PfImageHeader h = PfReadImageHeader(f, false);
        EXPECT_EQ(h.kind, PfImageKind::Tiff);
        EXPECT_EQ(h.width, c.width);
        std::fclose(f);
    }
}

}  // namespace
