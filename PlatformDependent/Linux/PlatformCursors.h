// The platform's cursor table: the project's default cursor, the current
// cursor, and a cache of cursors made per texture, so that switching back to a
// texture reuses its cursor. Hardware cursors are SDL colour cursors made from
// the texture's pixels; a software cursor hides the system cursor behind an
// invisible one while the engine draws the texture. Main thread only.
#pragma once

#include "Runtime/Math/Vector2.h"

class ImageReference;
struct SDL_Cursor;
struct SDL_Surface;

// What the cursor table takes from a texture: its identity and its pixels.
class CursorTexture
{
public:
    virtual ~CursorTexture() = default;
    // The device handle: the cache key.
    virtual int GetTextureID() const = 0;
    virtual int GetInstanceID() const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    // Copies mip level 0 into image (RGBA32 of the data size, rows from the
    // bottom up).
    virtual void ExtractImage(ImageReference& image) const = 0;
};

namespace Cursors
{
enum CursorMode
{
    kAutoHardwareCursor = 0,
    kForceSoftwareCursor = 1,
};

// The project's default cursor (the arrow without a texture), made current.
void InitializeCursors(const CursorTexture* texture, const Vector2f& hotspot);
// A texture's cursor (cached per texture), or the default one for none.
void SetCursor(const CursorTexture* texture, const Vector2f& hotspot, CursorMode mode);
// Shows the current cursor again.
void ResetCursor();
// The instance ID of the texture the engine draws as the cursor; 0 for none.
int GetSoftwareCursorInstanceID();
Vector2f GetCursorHotspot();
SDL_Cursor* GetHardwareCursor();
// A colour cursor from the texture's pixels; null (with an error line) when
// the texture has no pixels or SDL refuses. The hotspot is kept inside the image.
SDL_Cursor* CreateCursorFromTexture(const CursorTexture& texture, const Vector2f& hotspot);
// Copies an RGBA32 image (rows from the bottom up) into a surface of the same
// size with the top row first.
void CopyImageTopRowFirst(const ImageReference& image, SDL_Surface* surface);
// Frees the cache and the cursors made for it.
void CleanupCursors();
} // namespace Cursors
