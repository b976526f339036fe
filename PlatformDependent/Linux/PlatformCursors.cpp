/*
 * Keeps one table of SDL cursors, made on first use, and shows the current one. A request for a
 * texture reuses the cached cursor if mode and hotspot still match; otherwise it makes a new one,
 * shows it and then frees the one it replaces. The current cursor is a copy that shares its
 * pointer with the default or a cache entry, and only those two are freed. Cleanup drops the whole
 * table, and a later call that needs it starts a new one.
 */
#include "PlatformDependent/Linux/PlatformCursors.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct OrvikCursor
{
    SDL_Cursor* cursor = nullptr;
    // Made by the table (freed with it); the system arrow is not.
    bool owned = false;
    // Instance ID of the texture the engine draws; 0 marks a hardware cursor.
    int softwareTexture = 0;
    Vector2f hotspot;
};

struct CursorManager
{
    OrvikCursor defaultCursor;
    // Borrows its pointer from defaultCursor or the cache, even where the copied owned flag is
    // true, so it must not go to FreeCursor.
    OrvikCursor current;
    // Keyed by texture ID with one entry per texture: a change of mode or hotspot replaces the
    // entry.
    std::map<int, OrvikCursor, std::less<int>, stl_allocator<std::pair<const int, OrvikCursor>, kMemInputId>> cache;
};

CursorManager* s_CursorManager = nullptr;

CursorManager& GetCursorManager()
{
    if (s_CursorManager == nullptr)
    {
        s_CursorManager = ORVIK_NEW(CursorManager, kMemInput)();
        // Without SDL's video the pointer stays null, and ShowCursor ignores it.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            s_CursorManager->defaultCursor.cursor = SDL_GetDefaultCursor();
        s_CursorManager->current = s_CursorManager->defaultCursor;
    }
    return *s_CursorManager;
}

void FreeCursor(OrvikCursor& cursor)
{
    if (cursor.owned && cursor.cursor != nullptr)
        SDL_FreeCursor(cursor.cursor);
    // Clearing both fields makes a second call on the same entry do nothing.
    cursor.cursor = nullptr;
    cursor.owned = false;
}

void ShowCursor(const OrvikCursor& cursor)
{
    if (cursor.cursor != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetCursor(cursor.cursor);
}

// A NaN coordinate fails the comparison, so such a hotspot never matches and the cursor is made
// anew.
bool SameHotspot(const Vector2f& a, const Vector2f& b)
{
    return std::fabs(a.x - b.x) <= 0.000001f && std::fabs(a.y - b.y) <= 0.000001f;
}

// The invisible cursor of software cursors: four by four transparent pixels.
SDL_Cursor* CreateInvisibleCursor()
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return nullptr;
    SDL_FillRect(surface, nullptr, 0);
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, 0, 0);
    SDL_FreeSurface(surface);
    return cursor;
}
} // namespace

namespace Cursors
{
void CopyImageTopRowFirst(const ImageReference& image, SDL_Surface* surface)
{
    const int height = image.GetHeight();
    const size_t rowBytes = static_cast<size_t>(image.GetWidth()) * 4;
    // With height 4, surface row 0 takes image row 3. The target advances by pitch, which may be
    // larger than the bytes of one row.
    for (int row = 0; row < height; ++row)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(row) * static_cast<size_t>(surface->pitch),
                    image.GetRowPtr(height - 1 - row), rowBytes);
}

SDL_Cursor* CreateCursorFromTexture(const CursorTexture& texture, const Vector2f& hotspot)
{
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    Image image(width, height, kTexFormatRGBA32);
    if (width <= 0 || height <= 0 || image.IsEmpty())
    {
        ErrorString("Cursor texture has no pixels: no cursor made.");
        return nullptr;
    }
    texture.ExtractImage(image);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
    {
        ErrorString(std::string("Could not make the cursor image: ") + SDL_GetError());
        return nullptr;
    }
    CopyImageTopRowFirst(image, surface);
    // SDL refuses a hotspot outside the image.
    const auto clampTo = [](float v, int size)
    {
        // The negated test also sends NaN to 0, which could not be converted to int. For a width
        // of 32, 5.7 gives 5 and 40 gives 31.
        if (!(v >= 0.0f))
            return 0;
        return v >= static_cast<float>(size - 1) ? size - 1 : static_cast<int>(v);
    };
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, clampTo(hotspot.x, width), clampTo(hotspot.y, height));
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
        ErrorString(std::string("Could not make the cursor: ") + SDL_GetError());
    return cursor;
}

void InitializeCursors(const CursorTexture* texture, const Vector2f& hotspot)
{
    CursorManager& manager = GetCursorManager();
    FreeCursor(manager.defaultCursor);
    if (texture != nullptr)
    {
        manager.defaultCursor.cursor = CreateCursorFromTexture(*texture, hotspot);
        manager.defaultCursor.owned = manager.defaultCursor.cursor != nullptr;
        manager.defaultCursor.hotspot = hotspot;
    }
    // Reached without a texture and also when its cursor could not be made. The arrow belongs to
    // SDL, so owned stays false.
    if (manager.defaultCursor.cursor == nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        manager.defaultCursor.cursor = SDL_GetDefaultCursor();
    manager.defaultCursor.softwareTexture = 0;
    // Replaces a texture's cursor that was current; the cache is kept.
    manager.current = manager.defaultCursor;
    ShowCursor(manager.current);
}

void SetCursor(const CursorTexture* texture, const Vector2f& hotspot, CursorMode mode)
{
    CursorManager& manager = GetCursorManager();
    if (texture == nullptr)
    {
        manager.current = manager.defaultCursor;
        ShowCursor(manager.current);
        return;
    }
    const int key = texture->GetTextureID();
    auto found = manager.cache.find(key);
    if (found != manager.cache.end())
    {
        const OrvikCursor& entry = found->second;
        // A software entry counts only while its texture object still exists, because the engine
        // has to draw it. A hardware entry needs a real cursor, so a failed creation is tried
        // again on the next call.
        const bool reuse =
            mode == kForceSoftwareCursor
                ? entry.softwareTexture != 0 && Object::IDToPointer(entry.softwareTexture) != nullptr && SameHotspot(entry.hotspot, hotspot)
                : entry.softwareTexture == 0 && entry.cursor != nullptr && SameHotspot(entry.hotspot, hotspot);
        if (reuse)
        {
            manager.current = entry;
            ShowCursor(manager.current);
            return;
        }
    }
    OrvikCursor made;
    made.hotspot = hotspot;
    if (mode == kForceSoftwareCursor)
    {
        made.cursor = CreateInvisibleCursor();
        made.softwareTexture = texture->GetInstanceID();
    }
    else
        made.cursor = CreateCursorFromTexture(*texture, hotspot);
    made.owned = made.cursor != nullptr;
    manager.current = made;
    ShowCursor(manager.current);
    // The replaced entry's cursor is no longer shown: free it.
    if (found != manager.cache.end())
    {
        FreeCursor(found->second);
        manager.cache.erase(found);
    }
    // Stores the same pointer that current holds; this entry is the one that frees it later.
    manager.cache[key] = made;
}

void ResetCursor()
{
    if (s_CursorManager != nullptr)
        ShowCursor(s_CursorManager->current);
}

int GetSoftwareCursorInstanceID()
{
    return s_CursorManager != nullptr ? s_CursorManager->current.softwareTexture : 0;
}

Vector2f GetCursorHotspot()
{
    return s_CursorManager != nullptr ? s_CursorManager->current.hotspot : Vector2f(0.0f, 0.0f);
}

SDL_Cursor* GetHardwareCursor()
{
    // Creates the table if there is none, unlike the two getters above.
    return GetCursorManager().current.cursor;
}

void CleanupCursors()
{
    if (s_CursorManager == nullptr)
        return;
    // Puts SDL's own cursor on screen first, so that none of those freed below is still shown.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetCursor(SDL_GetDefaultCursor());
    for (auto& entry : s_CursorManager->cache)
        FreeCursor(entry.second);
    FreeCursor(s_CursorManager->defaultCursor);
    ORVIK_DELETE(s_CursorManager, kMemInput);
    // The null pointer lets the next GetCursorManager call build a fresh table.
    s_CursorManager = nullptr;
}
} // namespace Cursors
