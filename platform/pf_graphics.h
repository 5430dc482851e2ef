// Screen and 3D sprites: the full screen, its back buffer, images and textured quads.
// Every handle is an int32; 0 names nothing. A handle is never reused while the
// object it names is alive, and a released handle never becomes valid again
// until the counter wraps (after 2^31 creations).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Start of the sprite (2D) and 3D-sprite services; nonzero on success.
int32_t PfSpritesStart();
int32_t PfSprites3DStart();
void PfSpritesShutdown();
void PfSprites3DShutdown();

// Size and colour depth of display 0. The size may be replaced for headless runs
// (tests, the capture tool) by PfSetDesktopOverride; the engine never calls that.
void PfDesktopQuery(int32_t* width, int32_t* height, int32_t* depth);
void PfSetDesktopOverride(int32_t width, int32_t height);
// A window of this size instead of the full screen; the desktop then reports this size,
// so the world scales to the window. A size that is not positive means full screen.
void PfSetWindowMode(int32_t width, int32_t height);

// Opens the full screen (the desktop's own mode, never a mode change). Nonzero on success.
int32_t PfOpenScreen(int32_t width, int32_t height, int32_t depth, const std::string& title);
void PfCloseScreen();
int32_t PfScreenIsOpen();

// One frame: begin sets blending to factors 5 and 6 and keeps the filtering last switched.
void PfBeginScene();
void PfEndScene();
void PfClear(int32_t r, int32_t g, int32_t b);
// Shows the back buffer; sync 1 waits for the vertical blank. While the picture is kept
// (below), the back buffer keeps its contents after the flip, so a frame that does not
// clear draws over the last one.
void PfFlip(int32_t sync);
// Nonzero (as when the screen opens): the picture is kept from one flip to the next.
// Zero: the frames that follow clear before they draw, so nothing of the last one is
// needed after its flip, and the backend may draw them straight into the window, which
// lets the rasteriser work on one frame while the next is prepared. Call between frames;
// what is drawn looks the same either way.
void PfSetPictureKept(int32_t kept);

// Images, decoded through SDL2_image (PNG, JPEG, TIFF, TGA, BMP). Load returns 0 on failure.
// Loading the same file twice shares the decoded pixels and the textures; each handle
// is still its own and releasing one never affects another.
// An image wider or taller than PfLargestImageSide is refused from its header, with a
// warning naming the file.
int32_t PfImageLoad(const std::string& path);
// The largest side of an image that can be drawn: the largest texture the open screen's
// renderer takes, or 16384 before a screen is open.
int32_t PfLargestImageSide();
int32_t PfImageValid(int32_t image);
void PfImageFree(int32_t image);
int32_t PfImageWidth(int32_t image);
int32_t PfImageHeight(int32_t image);
// One colour of the image becomes fully transparent in sprites made from it afterwards.
void PfImageSetTransparent(int32_t image, int32_t r, int32_t g, int32_t b);
// Copies a rectangle of the back buffer as drawn so far in this frame. Parts of the
// rectangle outside the screen come out transparent. 0 for an empty rectangle.
int32_t PfImageFromScreen(int32_t x, int32_t y, int32_t width, int32_t height);

// 3D sprites: a textured quad made from an image, with four free corners.
int32_t PfSpriteCreate(int32_t image);
int32_t PfSpriteValid(int32_t sprite);
void PfSpriteFree(int32_t sprite);
// Resets the corners to an upright width x height rectangle (angle kept for turns).
void PfSpriteZoom(int32_t sprite, int32_t width, int32_t height);
// Adds degrees to the sprite's angle and sets the corners to the zoomed rectangle
// turned by the whole angle about its centre (clockwise on screen for positive angles).
void PfSpriteTurn(int32_t sprite, float degrees);
// Corners relative to the drawing position: top-left, top-right, bottom-right, bottom-left
// of the image.
void PfSpriteSetCorners(int32_t sprite, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
// Draws at an integer position; only the low 8 bits of opacity count (-10 is 246, 300 is 44).
// A sprite whose image has been released draws nothing.
void PfSpriteDraw(int32_t sprite, int32_t x, int32_t y, int32_t opacity);

// Blend factors by their D3DBLEND numbers 1..13; values outside that range leave the
// blending unchanged.
void PfSetBlend(int32_t source, int32_t destination);
// 0: no filtering (nearest), nonzero: bilinear, for everything drawn from now on.
void PfSetFiltering(int32_t bilinear);

// Reads back the back buffer (what the next flip will show) as 0xAARRGGBB pixels,
// row by row. For tests and the capture tool. Returns false without an open screen.
// After a flip the back buffer holds the picture shown only while the picture is kept.
bool PfReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>& out);
// Writes the back buffer as a PNG file. Returns false on failure.
bool PfSaveScreenPng(const std::string& path);
