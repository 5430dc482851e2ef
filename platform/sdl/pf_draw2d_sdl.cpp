// 2D drawing on the back buffer: text, boxes and pixels. The overlay draws thousands
// of strings and tens of thousands of grid outlines per frame, so everything here is
// a textured quad out of one atlas (the Latin-1 glyphs plus a small white block for
// solid shapes) collected into a single batch, drawn in one go when something else
// needs the back buffer.
#include "pf_draw2d.h"
#include "pf_files.h"
#include "sdl/pf_sdl_internal.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifndef TESSARA_FONT_PATH
#define TESSARA_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
#endif

namespace {

void Flush2D();
void Release2D();

// 11 points of DejaVu Sans Mono give 13-pixel lines and 7-pixel cells, which fit
// the overlay's 14-pixel line step.
constexpr int kFontPoints = 11;
constexpr int kFallbackLineHeight = 13;
constexpr int kAtlasColumns = 16;
constexpr int kWhiteSide = 4;
// Pending quads beyond this are drawn before more are added.
constexpr size_t kMaxBatchVertices = 65536;

struct Glyph {
    bool drawn;  // false for control codes and characters the font lacks
    int width, height;
    float u0, v0, u1, v1;
};

struct TextState {
    bool ttfStarted;
    bool fontTried;
    TTF_Font* font;
    int lineHeight;
    int advance;
    SDL_Renderer* atlasOwner;  // renderer the atlas was made for
    SDL_Texture* atlas;
    float whiteU, whiteV;  // centre of the white block
    Glyph glyphs[256];
};

TextState g_Text = {};
// PfTextTransparent(0) puts text on black boxes.
bool g_TextOnBlack = false;

std::vector<SDL_Vertex> g_Vertices;
std::vector<int> g_Indices;

Uint8 Channel(int32_t v) { return static_cast<Uint8>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A relative font path is the font shipped beside the program (a folder unpacked from a
// zip has no system font folder to rely on), wherever it was started from.
std::string FontPath() {
    std::string path = TESSARA_FONT_PATH;
    if (!path.empty() && (path[0] == '/' || (path.size() > 1 && path[1] == ':'))) return path;
    char* base = SDL_GetBasePath();
    if (!base) return path;
    std::string beside = base + path;
    SDL_free(base);
    return beside;
}

bool OpenFont() {
    if (g_Text.fontTried) return g_Text.font != nullptr;
    g_Text.fontTried = true;
    if (!g_Text.ttfStarted) {
        if (TTF_Init() != 0) return false;
        g_Text.ttfStarted = true;
    }
    FILE* f = PfOpenRegularFile(FontPath());
    SDL_RWops* rw = f ? PfSdlStreamFromFile(f) : nullptr;
    if (f && !rw) std::fclose(f);
    g_Text.font = rw ? TTF_OpenFontRW(rw, 1, kFontPoints) : nullptr;
    if (!g_Text.font) return false;
    g_Text.lineHeight = TTF_FontHeight(g_Text.font);
    int minx, maxx, miny, maxy, advance;
    if (TTF_GlyphMetrics(g_Text.font, 'M', &minx, &maxx, &miny, &maxy, &advance) != 0 || advance <= 0) advance = 7;
    g_Text.advance = advance;
    return true;
}

// Blend of the 2D layer: plain alpha blending that keeps the back buffer opaque.
SDL_BlendMode AlphaBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDOPERATION_ADD);
}

// Builds the atlas for the current renderer: glyphs of codes 32..255 in a grid of
// cells, then the white block. Without a font only the white block is made.
bool MakeAtlas() {
    SDL_Renderer* renderer = PfSdlRenderer();
    if (!renderer) return false;
    if (g_Text.atlas && g_Text.atlasOwner == renderer) return true;
    if (g_Text.atlas) SDL_DestroyTexture(g_Text.atlas);
    g_Text.atlas = nullptr;
    for (auto& g : g_Text.glyphs) g = Glyph{};

    const bool haveFont = OpenFont();
    std::vector<SDL_Surface*> rendered(256, nullptr);
    int cellW = 1, cellH = 1;
    if (haveFont) {
        const SDL_Color white = {255, 255, 255, 255};
        for (int c = 32; c < 256; ++c) {
            if (c == 127 || !TTF_GlyphIsProvided(g_Text.font, static_cast<Uint16>(c))) continue;
            SDL_Surface* s = TTF_RenderGlyph_Blended(g_Text.font, static_cast<Uint16>(c), white);
            if (!s) continue;
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            if (!argb) continue;
            rendered[c] = argb;
            cellW = std::max(cellW, argb->w);
            cellH = std::max(cellH, argb->h);
        }
    }
    const int rows = (224 + kAtlasColumns - 1) / kAtlasColumns;
    const int atlasW = std::max(kAtlasColumns * cellW, kWhiteSide);
    const int glyphRows = haveFont ? rows * cellH : 0;
    const int atlasH = glyphRows + kWhiteSide;

    SDL_Surface* atlas = SDL_CreateRGBSurfaceWithFormat(0, atlasW, atlasH, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = atlas != nullptr;
    if (ok) {
        SDL_FillRect(atlas, nullptr, 0);
        for (int c = 32; c < 256; ++c) {
            SDL_Surface* s = rendered[c];
            if (!s) continue;
            const int i = c - 32;
            SDL_Rect dst = {(i % kAtlasColumns) * cellW, (i / kAtlasColumns) * cellH, s->w, s->h};
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, nullptr, atlas, &dst);
            g_Text.glyphs[c] = Glyph{true,
                                     s->w,
                                     s->h,
                                     float(dst.x) / float(atlasW),
                                     float(dst.y) / float(atlasH),
                                     float(dst.x + s->w) / float(atlasW),
                                     float(dst.y + s->h) / float(atlasH)};
        }
        SDL_Rect whiteRect = {0, glyphRows, kWhiteSide, kWhiteSide};
        SDL_FillRect(atlas, &whiteRect, 0xFFFFFFFFu);
        g_Text.whiteU = (kWhiteSide / 2.0f) / float(atlasW);
        g_Text.whiteV = (float(glyphRows) + kWhiteSide / 2.0f) / float(atlasH);

        SDL_Texture* t =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, atlasW, atlasH);
        ok = t != nullptr;
        if (ok) {
            // Filter before upload: see the note in the 3D-sprite part.
            SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
            if (SDL_SetTextureBlendMode(t, AlphaBlend()) != 0) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            ok = SDL_UpdateTexture(t, nullptr, atlas->pixels, atlas->pitch) == 0;
            if (ok) {
                g_Text.atlas = t;
                g_Text.atlasOwner = renderer;
            } else {
                SDL_DestroyTexture(t);
            }
        }
        SDL_FreeSurface(atlas);
    }
    for (SDL_Surface* s : rendered) {
        if (s) SDL_FreeSurface(s);
    }
    if (!ok) {
        for (auto& g : g_Text.glyphs) g = Glyph{};
    }
    return ok;
}

void AddQuad(float x0, float y0, float x1, float y1, SDL_Color color, float u0, float v0, float u1, float v1) {
    if (g_Vertices.size() + 4 > kMaxBatchVertices) Flush2D();
    const int base = static_cast<int>(g_Vertices.size());
    g_Vertices.push_back(SDL_Vertex{{x0, y0}, color, {u0, v0}});
    g_Vertices.push_back(SDL_Vertex{{x1, y0}, color, {u1, v0}});
    g_Vertices.push_back(SDL_Vertex{{x1, y1}, color, {u1, v1}});
    g_Vertices.push_back(SDL_Vertex{{x0, y1}, color, {u0, v1}});
    const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    g_Indices.insert(g_Indices.end(), idx, idx + 6);
}

// A solid rectangle of whole pixels; coordinates are clamped far outside the screen
// so that float rounding never matters.
void AddSolid(int64_t x, int64_t y, int64_t w, int64_t h, SDL_Color color) {
    if (w <= 0 || h <= 0) return;
    const int64_t sw = PfSdlScreenWidth(), sh = PfSdlScreenHeight();
    int64_t x0 = std::max<int64_t>(x, -1), y0 = std::max<int64_t>(y, -1);
    int64_t x1 = std::min<int64_t>(x + w, sw + 1), y1 = std::min<int64_t>(y + h, sh + 1);
    if (x1 <= x0 || y1 <= y0) return;
    AddQuad(float(x0), float(y0), float(x1), float(y1), color, g_Text.whiteU, g_Text.whiteV, g_Text.whiteU,
            g_Text.whiteV);
}

bool Ready() {
    PfSdlSet2DHandlers(Flush2D, Release2D);
    return PfSdlRenderer() && MakeAtlas();
}

void Flush2D() {
    if (g_Vertices.empty()) return;
    SDL_Renderer* renderer = PfSdlRenderer();
    if (renderer && g_Text.atlas && g_Text.atlasOwner == renderer) {
        SDL_RenderGeometry(renderer, g_Text.atlas, g_Vertices.data(), static_cast<int>(g_Vertices.size()),
                           g_Indices.data(), static_cast<int>(g_Indices.size()));
    }
    g_Vertices.clear();
    g_Indices.clear();
}

void Release2D() {
    g_Vertices.clear();
    g_Indices.clear();
    // An atlas of a renderer that is already gone went with it.
    if (g_Text.atlas && PfSdlRenderer() && g_Text.atlasOwner == PfSdlRenderer()) SDL_DestroyTexture(g_Text.atlas);
    g_Text.atlas = nullptr;
    g_Text.atlasOwner = nullptr;
    if (g_Text.font) TTF_CloseFont(g_Text.font);
    g_Text.font = nullptr;
    g_Text.fontTried = false;
    if (g_Text.ttfStarted) TTF_Quit();
    g_Text.ttfStarted = false;
    for (auto& g : g_Text.glyphs) g = Glyph{};
}

}  // namespace

void Pf2DBegin() {}

void Pf2DEnd() { Flush2D(); }

void PfTextTransparent(int32_t on) { g_TextOnBlack = on == 0; }

void PfDrawText(int32_t x, int32_t y, const std::string& text, int32_t r, int32_t g, int32_t b) {
    if (text.empty() || !Ready() || !g_Text.font) return;
    if (int64_t{y} + g_Text.lineHeight <= 0 || y >= PfSdlScreenHeight() || x >= PfSdlScreenWidth()) return;
    const SDL_Color color = {Channel(r), Channel(g), Channel(b), 255};
    // Control codes draw nothing and take no room; the background covers the
    // characters that are drawn.
    int64_t count = 0;
    for (unsigned char c : text) count += g_Text.glyphs[c].drawn ? 1 : 0;
    if (count == 0) return;
    if (g_TextOnBlack) AddSolid(x, y, count * g_Text.advance, g_Text.lineHeight, SDL_Color{0, 0, 0, 255});
    const int64_t limit = int64_t{PfSdlScreenWidth()} + 1;
    int64_t pen = x;
    for (unsigned char c : text) {
        const Glyph& gl = g_Text.glyphs[c];
        if (!gl.drawn) continue;
        if (pen >= limit) break;
        if (pen + gl.width > 0) {
            AddQuad(float(pen), float(y), float(pen + gl.width), float(int64_t{y} + gl.height), color, gl.u0, gl.v0,
                    gl.u1, gl.v1);
        }
        pen += g_Text.advance;
    }
}

void PfDrawBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b, int32_t filled) {
    if (width <= 0 || height <= 0 || !Ready()) return;
    const SDL_Color color = {Channel(r), Channel(g), Channel(b), 255};
    if (filled) {
        AddSolid(x, y, width, height, color);
        return;
    }
    // A one-pixel frame: top and bottom rows, then the columns between them.
    AddSolid(x, y, width, 1, color);
    if (height > 1) AddSolid(x, int64_t{y} + height - 1, width, 1, color);
    if (height > 2) {
        AddSolid(x, int64_t{y} + 1, 1, height - 2, color);
        if (width > 1) AddSolid(int64_t{x} + width - 1, int64_t{y} + 1, 1, height - 2, color);
    }
}

void PfDrawPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    if (!Ready()) return;
    AddSolid(x, y, 1, 1, SDL_Color{Channel(r), Channel(g), Channel(b), 255});
}

int32_t PfTextLineHeight() { return OpenFont() ? g_Text.lineHeight : kFallbackLineHeight; }
