/*
 * Turns markup in a UTF-16 text into a flat list of format changes, which a stack of formats can
 * then replay. The parsing functions share one cursor, passed by reference: GetTag leaves it on
 * the character after the tag name, GetParameter or ParseImageParameters reads on from there up to
 * '>' or the end of the text, and GetFormatString measures the hidden length from where it
 * stopped. Nesting is checked only after the whole text is scanned. FormatStack::PushFormat needs
 * the changes in list order, since a pop undoes whichever push came last.
 */
#include "Runtime/TextRendering/RichText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/Word.h"

namespace TextRenderingPrivate
{
// Indexed by the kTag values below, so both orders must change together. Names are lower case
// because NameMatchesAt folds only the text's side.
const char* const kFormattingTagStrings[10] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};

namespace
{
// The first six values are also bit numbers: 1 << kTagQuad is 0x20, which is kFormatImage.
// Reordering them breaks the match with TextFormatFlags.
enum
{
    kTagBold = 0,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagCount
};

const char* const kFormattingHTMLColorStrings[] = {"red",     "cyan",  "blue",   "darkblue", "lightblue", "purple", "yellow", "lime",
                                                   "fuchsia", "white", "silver", "grey",     "black",     "orange", "brown",  "maroon",
                                                   "green",   "olive", "navy",   "teal",     "aqua",      "magenta"};
// Paired by index with the names above.
const ColorRGBA32 kFormattingHTMLColorValues[] = {
    ColorRGBA32(255, 0, 0, 255),     ColorRGBA32(0, 255, 255, 255),   ColorRGBA32(0, 0, 255, 255),     ColorRGBA32(0, 0, 160, 255),
    ColorRGBA32(173, 216, 230, 255), ColorRGBA32(128, 0, 128, 255),   ColorRGBA32(255, 255, 0, 255),   ColorRGBA32(0, 255, 0, 255),
    ColorRGBA32(255, 0, 255, 255),   ColorRGBA32(255, 255, 255, 255), ColorRGBA32(192, 192, 192, 255), ColorRGBA32(128, 128, 128, 255),
    ColorRGBA32(0, 0, 0, 255),       ColorRGBA32(255, 165, 0, 255),   ColorRGBA32(165, 42, 42, 255),   ColorRGBA32(128, 0, 0, 255),
    ColorRGBA32(0, 128, 0, 255),     ColorRGBA32(128, 128, 0, 255),   ColorRGBA32(0, 0, 128, 255),     ColorRGBA32(0, 128, 128, 255),
    ColorRGBA32(0, 255, 255, 255),   ColorRGBA32(255, 0, 255, 255)};
// Catches a name without a color or the reverse, but not two entries in a different order.
static_assert(sizeof(kFormattingHTMLColorStrings) / sizeof(kFormattingHTMLColorStrings[0]) ==
              sizeof(kFormattingHTMLColorValues) / sizeof(kFormattingHTMLColorValues[0]));

// The low byte of a code unit, with only 'A'..'Z' folded to lower case.
inline char FoldedLowByte(UInt16 unit)
{
    char c = static_cast<char>(unit & 0xff);
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c + ('a' - 'A'));
    return c;
}

// Whether the name stands at `at` (the text must not end before it does).
bool NameMatchesAt(const UTF16String& text, int at, const char* name, int& nameLength)
{
    // Set even when the match fails; callers use it only after a match.
    nameLength = static_cast<int>(std::strlen(name));
    for (int k = 0; k < nameLength; ++k)
    {
        if (at + k >= text.length() || FoldedLowByte(text[at + k]) != name[k])
            return false;
    }
    return true;
}

// Keeps a value read from markup in the range of an int.
int SaturateToInt(double value)
{
    // NaN is the one value that is not equal to itself; converting it to int would be undefined.
    if (!(value == value))
        return 0;
    // The range is checked before the cast because converting an out-of-range double to int is
    // undefined behaviour.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

float ParseFloat(const std::string& value)
{
    // sscanf leaves this 0 when the value does not begin with a number.
    float result = 0.0f;
    std::sscanf(value.c_str(), "%f", &result);
    return result;
}
} // namespace

// Returns the tag's index, or -1 with position unchanged. On success position is on the delimiter
// after the name: for "</size>" at 0 the name starts at 2 and position becomes 6.
int GetTag(const UTF16String& text, int& position, bool& closing)
{
    const int p = position;
    if (p < 0 || p >= text.length() || text[p] != '<' || p + 1 >= text.length())
        return -1;
    closing = text[p + 1] == '/';
    const int n = closing ? p + 2 : p + 1;
    for (int tag = 0; tag < kTagCount; ++tag)
    {
        int length = 0;
        if (!NameMatchesAt(text, n, kFormattingTagStrings[tag], length))
            continue;
        if (n + length >= text.length())
            continue;
        const UInt16 c = text[n + length];
        // The delimiter keeps a name from matching the start of a longer word: in "<bold>" the 'b'
        // matches, but 'o' follows. A closing tag takes no '=', and a space is accepted only after
        // quad, whose attributes follow it.
        if ((c == '=' && !closing) || (c == ' ' && tag == kTagQuad) || c == '>')
        {
            position = n + length;
            return tag;
        }
    }
    return -1;
}

// Without an '=' at position the result is empty and position stays. Otherwise position ends on
// the terminator, which is left for the caller.
std::string GetParameter(const UTF16String& text, int& position, bool stopAtSpace)
{
    std::string result;
    if (position >= 0 && position < text.length() && text[position] == '=')
    {
        ++position;
        while (position < text.length() && text[position] != '>' && !(stopAtSpace && text[position] == ' '))
        {
            result += static_cast<char>(text[position] & 0xff);
            ++position;
        }
    }
    // Strips one matching pair of quotes: 'red' with its quotes has size 5 and yields the 3
    // characters inside. Two quotes with nothing between them are kept.
    if (result.size() > 2 && result.front() == result.back() && (result.front() == '\'' || result.front() == '"'))
        result = result.substr(1, result.size() - 2);
    return result;
}

// Falls back to opaque white for an unknown name or a '#' value of unsupported length.
ColorRGBA32 ParseHTMLColor(const std::string& value)
{
    ColorRGBA32 color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        std::string hex = value;
        // The short forms double each digit: "#f80" becomes "#ff8800".
        if (hex.size() == 4 || hex.size() == 5)
        {
            std::string expanded = "#";
            for (size_t i = 1; i < hex.size(); ++i)
                expanded.append(2, hex[i]);
            hex = expanded;
        }
        if (hex.size() == 7 || hex.size() == 9)
        {
            // Alpha starts at 255, so six digits, which fill only three bytes, give an opaque
            // color.
            UInt8 bytes[4] = {255, 255, 255, 255};
            HexStringToBytes(hex.c_str() + 1, hex.size() == 7 ? 3 : 4, bytes);
            color = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        return color;
    }
    for (size_t i = 0; i < sizeof(kFormattingHTMLColorStrings) / sizeof(kFormattingHTMLColorStrings[0]); ++i)
    {
        if (StrICmp(value.c_str(), kFormattingHTMLColorStrings[i]) == 0)
            return kFormattingHTMLColorValues[i];
    }
    return color;
}

// Matches an attribute name only if '=' follows, and leaves position on that '=' because
// GetParameter starts there.
int GetImageTag(const UTF16String& text, int& position)
{
    for (int tag = 0; tag < kTagCount; ++tag)
    {
        int length = 0;
        if (NameMatchesAt(text, position, kFormattingTagStrings[tag], length) && position + length < text.length() &&
            text[position + length] == '=')
        {
            position += length;
            return tag;
        }
    }
    return -1;
}

void ParseImageParameters(const UTF16String& text, int& position, TextFormatChange& change)
{
    while (position < text.length() && text[position] != '>')
    {
        const int tag = GetImageTag(text, position);
        if (tag < 0)
        {
            // Steps over spaces and unknown text one character at a time until a name matches.
            ++position;
            continue;
        }
        // Attributes are separated by spaces, so a value must end at one.
        const std::string value = GetParameter(text, position, true);
        switch (tag)
        {
        case kTagColor:
            change.flags |= kFormatColor;
            change.format.color = ParseHTMLColor(value);
            break;
        case kTagSize:
            change.flags |= kFormatSize;
            change.format.size = StringToInt(value);
            break;
        case kTagMaterial:
            change.flags |= kFormatMaterial;
            change.format.material = StringToInt(value);
            break;
        // The rectangle has no flag bits. PushFormat does not copy it, so it is available only
        // from the change itself; omitted parts keep the default 0, 0, 1, 1.
        case kTagX:
            change.format.imageRect.x = ParseFloat(value);
            break;
        case kTagY:
            change.format.imageRect.y = ParseFloat(value);
            break;
        case kTagWidth:
            change.format.imageRect.width = ParseFloat(value);
            break;
        case kTagHeight:
            change.format.imageRect.height = ParseFloat(value);
            break;
        default:
            break;
        }
    }
}

// Keeps the flags of the tags still open; each pop must equal the latest. Bold, italic, then
// closing bold fails, because 0x1 is compared with 0x2. An empty list is valid.
bool ValidateFormat(const std::vector<TextFormatChange>& changes)
{
    std::vector<int> open;
    for (const TextFormatChange& change : changes)
    {
        if ((change.flags & kFormatPop) == 0)
        {
            open.push_back(change.flags);
            continue;
        }
        if (open.empty() || (change.flags & ~kFormatPop) != open.back())
            return false;
        open.pop_back();
    }
    return open.empty();
}

// Appends to changes without clearing it first, so entries already there are validated, and
// possibly dropped, with the new ones.
void GetFormatString(const UTF16String& text, std::vector<TextFormatChange>& changes, float sizeScale)
{
    int p = 0;
    while (p < text.length())
    {
        const int start = p;
        bool closing = false;
        const int tag = GetTag(text, p, closing);
        if (tag < 0)
        {
            // A '<' that starts no tag stays visible text; moving on by one still finds a tag
            // right after it, as in "<<b>".
            p = start + 1;
            continue;
        }
        TextFormatChange change;
        change.startPosition = start;
        // x, y, width and height have no flag bit, so their changes carry 0 here.
        if (tag <= kTagQuad)
            change.flags = 1 << tag;
        if (closing)
            change.flags |= kFormatPop;
        else
        {
            switch (tag)
            {
            case kTagColor:
                change.format.color = ParseHTMLColor(GetParameter(text, p, false));
                break;
            case kTagSize:
                // Rounds to the nearest int after scaling: 13 at scale 1.5 is 19.5, plus 0.5 gives
                // 20. Saturation covers products too large for an int.
                change.format.size =
                    SaturateToInt(std::floor(static_cast<double>(StringToInt(GetParameter(text, p, false))) * sizeScale + 0.5));
                break;
            case kTagMaterial:
                change.format.material = StringToInt(GetParameter(text, p, false));
                break;
            case kTagQuad:
                ParseImageParameters(text, p, change);
                break;
            default:
                break;
            }
        }
        // The added 1 counts the '>' that p rests on: "<size=20>" at 0 leaves p at 8 and hides 9
        // characters.
        change.skipLength = p - start + 1;
        changes.push_back(change);
        if (tag == kTagQuad && !closing)
        {
            // A quad encloses no text, so its pop is added at once and hides nothing. Copying the
            // change keeps attribute flags too: a quad with a color has 0x24 and its pop 0x8024,
            // as ValidateFormat requires.
            TextFormatChange close = change;
            close.flags |= kFormatPop;
            close.skipLength = 0;
            changes.push_back(close);
        }
        p = p + 1;
    }
    if (!ValidateFormat(changes))
        changes.clear();
}

void FormatStack::PushFormat(const TextFormatChange& change)
{
    if ((change.flags & kFormatPop) != 0)
    {
        // The list was validated; the base entry stays in any case.
        if (m_Stack.size() > 1)
            m_Stack.pop_back();
        return;
    }
    // Starting from the current format lets nested tags add up: italic inside bold gives style 3.
    TextFormat format = m_Stack.back();
    if (change.flags & kFormatBold)
        format.style |= 1;
    if (change.flags & kFormatItalic)
        format.style |= 2;
    // Only flagged fields are taken, since the others in change.format hold defaults, such as size
    // 0, that would overwrite the enclosing format.
    if (change.flags & kFormatColor)
        format.color = change.format.color;
    if (change.flags & kFormatSize)
        format.size = change.format.size;
    if (change.flags & kFormatMaterial)
        format.material = change.format.material;
    // Pushed even if nothing changed, so that every opening change has an entry for its pop to
    // remove.
    m_Stack.push_back(format);
}
} // namespace TextRenderingPrivate
