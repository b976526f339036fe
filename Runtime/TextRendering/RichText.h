// Rich-text markup: GetFormatString scans a text once for the tags b, i,
// color, size, material and quad and lists where each starts, how many
// characters it hides and what it changes; a list whose tags are not
// properly nested and closed is dropped (the text is then laid out plain).
// FormatStack applies the changes in order.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/TextRendering/UTF16String.h"

namespace TextRenderingPrivate
{
enum TextFormatFlags
{
    kFormatBold = 0x1,
    kFormatItalic = 0x2,
    kFormatColor = 0x4,
    kFormatSize = 0x8,
    kFormatMaterial = 0x10,
    kFormatImage = 0x20,
    kFormatPop = 0x8000,
};

struct TextFormat
{
    int style = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int size = 0;
    int material = 0;
    Rectf imageRect = Rectf(0, 0, 1, 1);
};

struct TextFormatChange
{
    int startPosition = 0;
    int skipLength = 0;
    TextFormat format;
    int flags = 0;
};

class FormatStack
{
public:
    explicit FormatStack(const TextFormat& base) { m_Stack.push_back(base); }
    void PushFormat(const TextFormatChange& change);
    const TextFormat& Current() const { return m_Stack.back(); }
    size_t Depth() const { return m_Stack.size(); }

private:
    std::vector<TextFormat> m_Stack;
};

extern const char* const kFormattingTagStrings[10];

void GetFormatString(const UTF16String& text, std::vector<TextFormatChange>& changes, float sizeScale);
int GetTag(const UTF16String& text, int& position, bool& closing);
std::string GetParameter(const UTF16String& text, int& position, bool stopAtSpace);
ColorRGBA32 ParseHTMLColor(const std::string& value);
int GetImageTag(const UTF16String& text, int& position);
void ParseImageParameters(const UTF16String& text, int& position, TextFormatChange& change);
bool ValidateFormat(const std::vector<TextFormatChange>& changes);
} // namespace TextRenderingPrivate
