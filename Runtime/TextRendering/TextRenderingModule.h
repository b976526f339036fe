// The text-rendering module's entries, named by the module table of the top
// engine library (its internal calls live there too,
// RegisterModuleICalls_TextRendering).
#pragma once

#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Modules/ModuleManager.h"

// Registers Font, GUIText and TextMesh.
void RegisterModuleClasses_TextRendering(ClassRegistrationContext& context);
// TextRenderingPrivate::InitializeTextRenderingModule and
// CleanupTextRenderingModule.
void InitializeModule_TextRendering();
void CleanupModule_TextRendering();

namespace TextRenderingPrivate
{
// The module's interface object: it holds no state and forwards each call.
class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    TextRendering::TextMeshGenerator* TMGenGet(const UTF16String& text, TextRendering::Font* font, int anchor, int alignment,
                                               float wordWrapWidth, float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                               ColorRGBA32 color, int fontSize, int fontStyle) override;
    Vector2f TMGenGetCursorPosition(TextRendering::TextMeshGenerator* generator, const RectT<float>& rect, int charIndex) override;
    int TMGenGetCursorIndexAtPosition(TextRendering::TextMeshGenerator* generator, const RectT<float>& rect,
                                      const Vector2f& position) override;
    void TMGenFlush() override;
    int FontGetNumCharactersThatFitWithinWidth(TextRendering::Font* font, const UTF16String& text, float width, int size,
                                               unsigned style) override;
};

// Installs the interface and the module's callbacks; the clean-up frees the
// interface and publishes null (the callbacks stay registered).
void InitializeTextRenderingModule();
void CleanupTextRenderingModule();
} // namespace TextRenderingPrivate
