// 3D sprites on SDL2: textured quads with four free corners, drawn through the renderer's
// geometry call with the blending and filtering last set. Sprites made from the same
// pixels and the same transparent colour share one texture, so their draws batch. Each
// sprite knows whether its draws could meet an exact tie (a pixel centre on an edge, a
// sample between two texels), where drawing straight into the window and drawing into
// the back buffer may differ; the screen draws into the window only while none does.
#include "pf_graphics.h"
#include "sdl/pf_graphics_sdl.h"
#include "sdl/pf_sdl_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace sdlgfx;

namespace {

// A texture made from a pixel block with or without a transparent colour. Sprites
// made from the same pixels and the same colour share it, so their draws batch.
struct TextureEntry {
    SDL_Texture* texture;  // null marks a free slot
    int32_t refs;
    uint64_t blockId;
    int64_t key;  // 0xRRGGBB, or -1 for none
    SDL_ScaleMode scale;
    SDL_BlendMode blend;
    bool blendSet;
};

struct SpriteRecord {
    int32_t image;
    int32_t texture;  // index into g_Textures
    int32_t width;
    int32_t height;
    double angle;      // degrees, accumulated by turns
    float corners[8];  // x, y of top-left, top-right, bottom-right, bottom-left
    int32_t imageWidth;
    int32_t imageHeight;
    bool meetsTies;  // see MeetsTies
};

// Every colour blend leaves the destination alpha as it is, so the back buffer
// stays opaque (alpha 255) and destination-alpha factors read it as 1.
SDL_BlendMode ComposeBlend(SDL_BlendFactor source, SDL_BlendFactor destination) {
    return SDL_ComposeCustomBlendMode(source, destination, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

struct DrawState {
    SDL_BlendFactor blendSource;
    SDL_BlendFactor blendDestination;
    SDL_BlendMode blendMode;
    SDL_ScaleMode filtering;
    int32_t nextSprite;
};

DrawState g_Draw = {SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                    ComposeBlend(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA), SDL_ScaleModeNearest,
                    0};

std::vector<TextureEntry> g_Textures;
std::map<std::pair<uint64_t, int64_t>, int32_t> g_TextureByKey;
std::unordered_map<int32_t, SpriteRecord> g_Sprites;

SDL_BlendFactor FactorFromD3D(int32_t v) {
    switch (v) {
    case 1: return SDL_BLENDFACTOR_ZERO;
    case 2: return SDL_BLENDFACTOR_ONE;
    case 3: return SDL_BLENDFACTOR_SRC_COLOR;
    case 4: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case 5: return SDL_BLENDFACTOR_SRC_ALPHA;
    case 6: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case 7: return SDL_BLENDFACTOR_DST_ALPHA;
    case 8: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    case 9: return SDL_BLENDFACTOR_DST_COLOR;
    case 10: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    // Saturated source alpha is min(As, 1 - Ad); the destination alpha is always
    // 1, so it is always zero.
    default: return SDL_BLENDFACTOR_ZERO;
    }
}

// ---- textures -----------------------------------------------------------------

// A texture of the block's pixels in which the transparent colour (if any) becomes
// fully transparent black: black, so that additive blends add nothing there either.
SDL_Texture* MakeTexture(const SDL_Surface* s, int64_t key) {
    SDL_Texture* t =
        SDL_CreateTexture(g_Screen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    if (!t) return nullptr;
    // Set the filter before the upload: the upload resets the renderer's record of
    // which texture is bound, which setting the filter disturbs.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    int rc;
    if (key < 0) {
        rc = SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch);
    } else {
        std::vector<uint32_t> px(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
        const uint32_t rgb = static_cast<uint32_t>(key);
        for (int y = 0; y < s->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                                    static_cast<size_t>(y) * s->pitch);
            uint32_t* out = px.data() + static_cast<size_t>(y) * s->w;
            for (int x = 0; x < s->w; ++x) out[x] = ((row[x] & 0xFFFFFFu) == rgb) ? 0u : row[x];
        }
        rc = SDL_UpdateTexture(t, nullptr, px.data(), s->w * 4);
    }
    if (rc != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

// Index of the shared texture for (block, key), made on first use; -1 on failure.
int32_t AcquireTexture(int32_t block, int64_t key) {
    const PixelBlock& b = g_Blocks[block];
    const auto mapKey = std::make_pair(b.id, key);
    auto it = g_TextureByKey.find(mapKey);
    if (it != g_TextureByKey.end()) {
        ++g_Textures[it->second].refs;
        return it->second;
    }
    SDL_Texture* t = MakeTexture(b.surface, key);
    if (!t) return -1;
    int32_t slot = -1;
    for (size_t i = 0; i < g_Textures.size(); ++i) {
        if (!g_Textures[i].texture) {
            slot = static_cast<int32_t>(i);
            break;
        }
    }
    if (slot < 0) {
        slot = static_cast<int32_t>(g_Textures.size());
        g_Textures.push_back(TextureEntry{});
    }
    g_Textures[slot] = TextureEntry{t, 1, b.id, key, SDL_ScaleModeNearest, SDL_BLENDMODE_NONE, false};
    g_TextureByKey[mapKey] = slot;
    return slot;
}

void ReleaseTexture(int32_t slot) {
    if (slot < 0 || slot >= static_cast<int32_t>(g_Textures.size())) return;
    TextureEntry& e = g_Textures[slot];
    if (!e.texture) return;
    if (--e.refs > 0) return;
    g_TextureByKey.erase(std::make_pair(e.blockId, e.key));
    SDL_DestroyTexture(e.texture);
    e = TextureEntry{};
}

// ---- ties ---------------------------------------------------------------------

// Whether scaling `texels` onto `pixels` samples some pixel centre exactly between two
// texels: (k + 1/2) * texels / pixels is a whole number for some k exactly when the
// reduced ratio's numerator is even.
bool ScalingMeetsTies(float texels, float pixels) {
    if (pixels != std::floor(pixels)) return true;
    auto t = static_cast<int64_t>(texels), p = static_cast<int64_t>(std::fabs(pixels));
    if (p == 0) return false;
    int64_t a = t, b = p;
    while (b != 0) a = std::exchange(b, a % b);
    return (t / a) % 2 == 0;
}

// Drawing straight into the window and drawing into the back-buffer texture rasterise
// upside down to each other, so they can differ only at exact ties: a pixel centre on
// an edge of the quad, or a sample exactly between two texels. A quad at a free angle
// practically never meets one; an upright one (or one a quarter turn from upright)
// meets them on whole rows and columns when an edge is off the pixel grid or the texture
// is scaled by a ratio with an even numerator.
bool MeetsTies(const SpriteRecord& s) {
    const float* c = s.corners;
    const bool upright = c[0] == c[6] && c[2] == c[4] && c[1] == c[3] && c[5] == c[7];
    const bool quarter = c[0] == c[2] && c[4] == c[6] && c[1] == c[7] && c[3] == c[5];
    if (!upright && !quarter) return false;
    for (size_t i = 0; i < 8; ++i)
        if (c[i] != std::floor(c[i])) return true;
    const float across = std::max(std::fabs(c[2] - c[0]), std::fabs(c[6] - c[0]));
    const float down = std::max(std::fabs(c[7] - c[1]), std::fabs(c[3] - c[1]));
    const auto w = static_cast<float>(s.imageWidth), h = static_cast<float>(s.imageHeight);
    return upright ? ScalingMeetsTies(w, across) || ScalingMeetsTies(h, down)
                   : ScalingMeetsTies(h, across) || ScalingMeetsTies(w, down);
}

// Keeps g_SpritesMeetingTies true after the sprite's corners changed.
void RecountTies(SpriteRecord& s) {
    const bool meets = MeetsTies(s);
    if (meets != s.meetsTies) g_SpritesMeetingTies += meets ? 1 : -1;
    s.meetsTies = meets;
}

void UprightCorners(SpriteRecord& s) {
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const float c[8] = {0, 0, w, 0, w, h, 0, h};
    std::memcpy(s.corners, c, sizeof c);
    RecountTies(s);
}

}  // namespace

namespace sdlgfx {

int32_t g_SpritesMeetingTies = 0;

void SetBlendFactors(SDL_BlendFactor source, SDL_BlendFactor destination) {
    g_Draw.blendSource = source;
    g_Draw.blendDestination = destination;
    g_Draw.blendMode = ComposeBlend(source, destination);
}

void DestroyAllSprites() {
    g_Sprites.clear();
    g_SpritesMeetingTies = 0;
    for (auto& e : g_Textures) {
        if (e.texture) SDL_DestroyTexture(e.texture);
    }
    g_Textures.clear();
    g_TextureByKey.clear();
}

void ForgetTextures() { g_Textures.clear(); }

}  // namespace sdlgfx

// ---- queries for tests ----------------------------------------------------------------

SDL_Texture* PfSdlSpriteTexture(int32_t sprite) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end() || it->second.texture < 0) return nullptr;
    return g_Textures[it->second.texture].texture;
}

int32_t PfSdlLiveSprites() { return static_cast<int32_t>(g_Sprites.size()); }

int32_t PfSdlLiveTextures() {
    int32_t n = 0;
    for (const auto& e : g_Textures) n += e.texture ? 1 : 0;
    return n;
}

// ---- the 3D-sprite service ----------------------------------------------------------

int32_t PfSprites3DStart() {
    SetBlendFactors(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
    g_Draw.filtering = SDL_ScaleModeNearest;
    return StartVideo() ? 1 : 0;
}

void PfSprites3DShutdown() { DestroyAllSprites(); }

// ---- 3D sprites ---------------------------------------------------------------------

int32_t PfSpriteCreate(int32_t image) {
    if (!ScreenOpen()) return 0;
    auto it = g_Images.find(image);
    if (it == g_Images.end()) return 0;
    const int32_t texture = AcquireTexture(it->second.block, it->second.key);
    if (texture < 0) return 0;
    const SDL_Surface* s = g_Blocks[it->second.block].surface;
    SpriteRecord rec{image, texture, s->w, s->h, 0.0, {}, s->w, s->h, false};
    UprightCorners(rec);
    const int32_t handle = NewHandle(g_Draw.nextSprite, g_Sprites);
    g_Sprites[handle] = rec;
    return handle;
}

int32_t PfSpriteValid(int32_t sprite) { return g_Sprites.count(sprite) ? 1 : 0; }

void PfSpriteFree(int32_t sprite) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    const int32_t texture = it->second.texture;
    if (it->second.meetsTies) --g_SpritesMeetingTies;
    g_Sprites.erase(it);
    ReleaseTexture(texture);
}

void PfSpriteZoom(int32_t sprite, int32_t width, int32_t height) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    it->second.width = width;
    it->second.height = height;
    UprightCorners(it->second);
}

void PfSpriteTurn(int32_t sprite, float degrees) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    SpriteRecord& s = it->second;
    s.angle += degrees;
    const double a = s.angle * (std::numbers::pi / 180.0);
    const double c = std::cos(a), sn = std::sin(a);
    const double cx = s.width / 2.0, cy = s.height / 2.0;
    const double upright[8] = {0, 0, double(s.width), 0, double(s.width), double(s.height), 0, double(s.height)};
    // With y pointing down the screen this turns clockwise for positive angles.
    for (size_t i = 0; i < 4; ++i) {
        const double dx = upright[2 * i] - cx, dy = upright[2 * i + 1] - cy;
        s.corners[2 * i] = static_cast<float>(cx + dx * c - dy * sn);
        s.corners[2 * i + 1] = static_cast<float>(cy + dx * sn + dy * c);
    }
    RecountTies(s);
}

void PfSpriteSetCorners(int32_t sprite, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                        float y4) {
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    const float c[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    std::memcpy(it->second.corners, c, sizeof c);
    RecountTies(it->second);
}

void PfSpriteDraw(int32_t sprite, int32_t x, int32_t y, int32_t opacity) {
    if (!ScreenOpen()) return;
    auto it = g_Sprites.find(sprite);
    if (it == g_Sprites.end()) return;
    const SpriteRecord& s = it->second;
    // The sprite uses its image's pixels without owning them: once the image is
    // released the sprite shows nothing.
    if (!g_Images.count(s.image) || s.texture < 0) return;
    TextureEntry& tex = g_Textures[s.texture];
    if (!tex.texture) return;

    // Corners far outside any screen (or not numbers at all, from an empty size)
    // would only feed garbage to the rasteriser.
    constexpr float kLimit = 1.0e7f;
    SDL_Vertex v[4];
    const Uint8 alpha = static_cast<Uint8>(static_cast<uint32_t>(opacity) & 0xFFu);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        const float px = static_cast<float>(x) + s.corners[2 * i];
        const float py = static_cast<float>(y) + s.corners[2 * i + 1];
        if (!(std::fabs(px) < kLimit) || !(std::fabs(py) < kLimit)) return;
        v[i].position = SDL_FPoint{px, py};
        v[i].color = SDL_Color{255, 255, 255, alpha};
        v[i].tex_coord = SDL_FPoint{uv[2 * i], uv[2 * i + 1]};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};

    // A sprite made in this frame may meet ties that the window would break otherwise.
    if (!g_Screen.kept && s.meetsTies) MoveDrawingToBackBuffer();
    PfSdlFlush2D();
    if (tex.scale != g_Draw.filtering) {
        // Changing the filter acts on the texture at once, also for draws still
        // queued, so those are drawn first.
        SDL_RenderFlush(g_Screen.renderer);
        SDL_SetTextureScaleMode(tex.texture, g_Draw.filtering);
        tex.scale = g_Draw.filtering;
    }
    if (!tex.blendSet || tex.blend != g_Draw.blendMode) {
        if (SDL_SetTextureBlendMode(tex.texture, g_Draw.blendMode) != 0)
            SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
        tex.blend = g_Draw.blendMode;
        tex.blendSet = true;
    }
    SDL_RenderGeometry(g_Screen.renderer, tex.texture, v, 4, kIndices, 6);
}

// ---- blending and filtering ---------------------------------------------------------

void PfSetBlend(int32_t source, int32_t destination) {
    if (source < 1 || source > 13 || destination < 1 || destination > 13) return;
    // 12 and 13 are the old paired factors: each sets both sides of the blend and
    // overrides the other factor (the source one decides if both are paired).
    const int32_t paired = (source >= 12) ? source : ((destination >= 12) ? destination : 0);
    if (paired == 12) {
        SetBlendFactors(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
    } else if (paired == 13) {
        SetBlendFactors(SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDFACTOR_SRC_ALPHA);
    } else {
        SetBlendFactors(FactorFromD3D(source), FactorFromD3D(destination));
    }
}

void PfSetFiltering(int32_t bilinear) { g_Draw.filtering = bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest; }
