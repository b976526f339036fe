// The text-rendering module's entries, handed to the module manager before
// the modules load (the player core calls InstallTextRenderingModule).
#pragma once

#include "Runtime/Interfaces/ITextRendering.h"

void InstallTextRenderingModule();

// The module's internal calls live in the bindings library above; it hands
// their registration function here before the runtime starts, and the module
// runs it when the modules' internal calls are registered (none while unset).
typedef void TextRenderingICallsRegistration();
void SetTextRenderingICallsRegistration(TextRenderingICallsRegistration* registration);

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
