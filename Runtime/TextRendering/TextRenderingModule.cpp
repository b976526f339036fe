/*
 * Connects the fonts and the text mesh cache to the engine. Initialising creates one interface
 * object, publishes it and hooks the cache's flush and collection, and the loading of fonts, into
 * engine callbacks. Calls through the interface go straight on to the cache or the font, with
 * fallback answers where a cursor query has no generator. Clean-up empties the cache before it
 * unhooks and frees the object.
 */
#include "Runtime/TextRendering/TextRenderingModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace TextRenderingPrivate
{
namespace
{
// Owned here from initialisation to clean-up; the pointer given to SetITextRendering is the same
// object.
TextRenderingModule* gModule = nullptr;

// Stores a callback in the first empty of a device list's slots; a full list
// leaves it out without a report, and a module initialised again does not
// add it twice.
void AddToFirstEmptySlot(GfxDevice::CleanupResourcesCallback** slots, GfxDevice::CleanupResourcesCallback* callback)
{
    for (int i = 0; i < GfxDevice::kMaxResourceCallbacks; ++i)
    {
        // Tested before the empty check, slot by slot. In a list holding A, B and an empty slot,
        // adding B stops at the second slot and adding C fills the third.
        if (slots[i] == callback)
            return;
        if (slots[i] == nullptr)
        {
            slots[i] = callback;
            return;
        }
    }
}
} // namespace

TextRendering::TextMeshGenerator* TextRenderingModule::TMGenGet(const UTF16String& text, TextRendering::Font* font, int anchor,
                                                                int alignment, float wordWrapWidth, float tabSize, float lineSpacing,
                                                                bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                                                int fontStyle)
{
    return TextMeshGenerator::Get(text, font, anchor, alignment, wordWrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color,
                                  fontSize, fontStyle);
}

// TMGenGet returns null when no font can be found, so a null generator is a normal input here: the
// cursor then sits at the rectangle's own x and y.
Vector2f TextRenderingModule::TMGenGetCursorPosition(TextRendering::TextMeshGenerator* generator, const RectT<float>& rect, int charIndex)
{
    return generator != nullptr ? generator->GetCursorPosition(rect, charIndex) : Vector2f(rect.x, rect.y);
}

int TextRenderingModule::TMGenGetCursorIndexAtPosition(TextRendering::TextMeshGenerator* generator, const RectT<float>& rect,
                                                       const Vector2f& position)
{
    return generator != nullptr ? generator->GetCursorIndexAtPosition(rect, position) : 0;
}

void TextRenderingModule::TMGenFlush()
{
    TextMeshGenerator::Flush();
}

// Needs a font: unlike TMGenGet, it does not fall back to the default one.
int TextRenderingModule::FontGetNumCharactersThatFitWithinWidth(TextRendering::Font* font, const UTF16String& text, float width, int size,
                                                                unsigned style)
{
    return font->GetNumCharactersThatFitWithinWidth(text, width, size, style);
}

void InitializeTextRenderingModule()
{
    gModule = ORVIK_NEW_ALIGNED(TextRenderingModule, kMemFont, 16)();
    TextRendering::SetITextRendering(gModule);
    AddToFirstEmptySlot(GfxDevice::InitializeGfxDeviceResourcesCallbacks, &Font::LoadAllFonts);
    // Cached entries own meshes, so they are dropped along with the device's resources; later
    // requests generate them again.
    AddToFirstEmptySlot(GfxDevice::CleanupGfxDeviceResourcesCallbacks, &TextMeshGenerator::Flush);
    // Without this hook unused entries would stay until the next flush, as Get itself never
    // removes any.
    gPlayerLoopCallbacks.TextRenderingGarbageCollect = &TextMeshGenerator::GarbageCollect;
    GlobalCallbacks::Get().cleanupAfterLoad.Register(&TextMeshGenerator::Flush);
}

void CleanupTextRenderingModule()
{
    // Deletes the cached entries and their meshes while the module is still in place.
    TextMeshGenerator::Flush();
    GlobalCallbacks::Get().cleanupAfterLoad.Unregister(&TextMeshGenerator::Flush);
    // Cleared only if it still points to this module's function, so a callback set by other code
    // is left alone. The two device lists keep their entries after clean-up.
    if (gPlayerLoopCallbacks.TextRenderingGarbageCollect == &TextMeshGenerator::GarbageCollect)
        gPlayerLoopCallbacks.TextRenderingGarbageCollect = nullptr;
    ORVIK_DELETE(gModule, kMemFont);
    gModule = nullptr;
    TextRendering::SetITextRendering(nullptr);
}
} // namespace TextRenderingPrivate

void RegisterModuleClasses_TextRendering(ClassRegistrationContext&)
{
    RegisterClass_Font();
    RegisterClass_GUIText();
    RegisterClass_TextMesh();
}

void InitializeModule_TextRendering()
{
    TextRenderingPrivate::InitializeTextRenderingModule();
}

void CleanupModule_TextRendering()
{
    TextRenderingPrivate::CleanupTextRenderingModule();
}
