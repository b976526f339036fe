/*
 * Draws the small images of the default GUI skin in code, fills in the skin's styles and adds both
 * to a serialized file. AddBuiltinSkin drives it: the script goes in first, then one texture per
 * table row, then the skin, whose bytes come from running a SkinObject through the transfer
 * functions. The skin refers to its script and textures by local ID alone, so the numbers in the
 * texture table and in MakeBuiltinSkin have to agree. The script and textures are handed to the
 * caller, which must keep them until the file is written and then destroy them.
 */
#include "Tools/BuiltinResources/BuiltinSkin.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The skin's textures: a frame (its edge and fill colours) in a square, with
// rounded corners; toggles are a 14-pixel check box in the corner of a
// 16-pixel image whose last two rows and columns are clear.
struct SkinTexture
{
    // MakeBuiltinSkin repeats these IDs as literals; changing one here alone leaves a style
    // pointing at an ID that has no texture.
    SInt64 localID;
    const char* name;
    ColorRGBA32 edge;
    ColorRGBA32 fill;
    bool toggle;
    // Paints the inner square: in the 14-pixel box it covers pixels 4 to 9 both ways, 6 x 6 in
    // all.
    bool checked;
};

const ColorRGBA32 kEdge(20, 20, 24, 255);
const ColorRGBA32 kLightEdge(120, 124, 132, 255);

const SkinTexture kSkinTextures[] = {
    {11001, "box", kEdge, ColorRGBA32(40, 42, 48, 200), false, false},
    {11002, "button active", kLightEdge, ColorRGBA32(32, 34, 40, 255), false, false},
    {11003, "button hover", kLightEdge, ColorRGBA32(88, 92, 104, 255), false, false},
    {11004, "button on hover", kLightEdge, ColorRGBA32(70, 110, 160, 255), false, false},
    {11005, "button on", kLightEdge, ColorRGBA32(50, 90, 140, 255), false, false},
    {11006, "button", kEdge, ColorRGBA32(64, 68, 78, 255), false, false},
    {11007, "horizontal scrollbar thumb", kEdge, ColorRGBA32(96, 100, 110, 255), false, false},
    {11008, "horizontal scrollbar", kEdge, ColorRGBA32(30, 32, 36, 200), false, false},
    {11009, "horizontalslider", kEdge, ColorRGBA32(30, 32, 36, 200), false, false},
    {11010, "slider thumb active", kLightEdge, ColorRGBA32(140, 144, 156, 255), false, false},
    {11011, "slider thumb", kEdge, ColorRGBA32(110, 114, 124, 255), false, false},
    {11012, "slidert humb hover", kLightEdge, ColorRGBA32(126, 130, 140, 255), false, false},
    {11013, "toggle active", kLightEdge, ColorRGBA32(32, 34, 40, 255), true, false},
    {11014, "toggle hover", kLightEdge, ColorRGBA32(88, 92, 104, 255), true, false},
    {11015, "toggle on hover", kLightEdge, ColorRGBA32(88, 92, 104, 255), true, true},
    {11016, "toggle on", kEdge, ColorRGBA32(64, 68, 78, 255), true, true},
    {11017, "toggle on active", kLightEdge, ColorRGBA32(32, 34, 40, 255), true, true},
    {11018, "toggle", kEdge, ColorRGBA32(64, 68, 78, 255), true, false},
    {11019, "vertical scrollbar thumb", kEdge, ColorRGBA32(96, 100, 110, 255), false, false},
    {11020, "vertical scrollbar", kEdge, ColorRGBA32(30, 32, 36, 200), false, false},
    {11021, "verticalslider", kEdge, ColorRGBA32(30, 32, 36, 200), false, false},
    {11022, "window on", kLightEdge, ColorRGBA32(48, 52, 62, 240), false, false},
    {11023, "window", kEdge, ColorRGBA32(44, 46, 54, 230), false, false},
    {11024, "textfield", kEdge, ColorRGBA32(16, 16, 18, 255), false, false},
    {11025, "textfield on", kLightEdge, ColorRGBA32(16, 16, 18, 255), false, false},
    {11026, "textfield hover", kLightEdge, ColorRGBA32(24, 24, 28, 255), false, false},
};

// The slice borders in MakeBuiltinSkin depend on this size: 6 + 6 of 16 leaves 4 pixels in the
// middle to stretch.
constexpr int kFrameSize = 16;
constexpr int kToggleBox = 14;

// Returns kFrameSize * kFrameSize pixels. A pixel outside the box or on one of its four corners
// stays clear; the others take the edge or fill colour, and the check square is painted over the
// fill.
std::vector<ColorRGBA32> DrawSkinTexture(const SkinTexture& texture)
{
    const int size = kFrameSize;
    const int box = texture.toggle ? kToggleBox : size;
    std::vector<ColorRGBA32> pixels(size_t(size) * size, ColorRGBA32(0, 0, 0, 0));
    // Rows run bottom-up: the box sits at the top left of a toggle's image.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Turns the bottom-up row into a distance from the top: y = 15 gives 0. In a toggle, y
            // = 0 and y = 1 give 15 and 14, which lie past the box, so the clear rows are the
            // bottom ones.
            const int top = size - 1 - y;
            if (x >= box || top >= box)
                continue;
            // Leaving out this one pixel at each corner is all the rounding there is.
            const bool corner = (x == 0 || x == box - 1) && (top == 0 || top == box - 1);
            if (corner)
                continue;
            const bool edge = x == 0 || x == box - 1 || top == 0 || top == box - 1;
            ColorRGBA32 colour = edge ? texture.edge : texture.fill;
            // The check of a toggle that is on: a light square in the box.
            if (texture.checked && x >= 4 && x < box - 4 && top >= 4 && top < box - 4)
                colour = ColorRGBA32(220, 224, 230, 255);
            pixels[size_t(y) * size + x] = colour;
        }
    return pixels;
}

Texture2D* ProduceSkinTexture(const SkinTexture& texture)
{
    Object* object = Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Texture2D))
        return nullptr;
    Texture2D* made = static_cast<Texture2D*>(object);
    // No mipmap flag, unlike the spot cookie, so filling level 0 is enough and no rebuild follows.
    if (!made->InitTexture(kFrameSize, kFrameSize, kTexFormatRGBA32, 0))
    {
        DestroySingleObject(made);
        return nullptr;
    }
    const std::vector<ColorRGBA32> pixels = DrawSkinTexture(texture);
    made->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    made->SetWrapMode(1);
    made->SetName(texture.name);
    return made;
}

// Nothing here checks that the ID exists; it has to be one that AddBuiltinSkin gives to the
// writer.
SkinFileReference Local(SInt64 localID)
{
    SkinFileReference reference;
    reference.pathID = localID;
    return reference;
}

// The order is left, right, top, bottom, not clockwise: 18, 0, 0, 0 pads the left side only.
void SetOffset(SkinOffset& offset, int left, int right, int top, int bottom)
{
    offset.left = left;
    offset.right = right;
    offset.top = top;
    offset.bottom = bottom;
}

// Indices into SkinStyle::states: four for a control that is off, then the same four for one that
// is on, so an on state is its off state plus 4. States that MakeBuiltinSkin does not assign keep
// their defaults.
enum
{
    kNormal,
    kHover,
    kActive,
    kFocused,
    kOnNormal,
    kOnHover,
    kOnActive,
    kOnFocused
};
} // namespace

// Returns the skin's bytes as they go into the file. The transfer flags and the root name "Base"
// are the same as in DescribeSkinObject, so that the type tree matches these bytes; change both
// together.
std::vector<UInt8> StreamSkinObject(SkinObject& skin)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    write.Transfer(skin, "Base");
    // Must come before the copy below: the cached writer may still hold the last bytes until it
    // completes.
    write.GetCachedWriter().CompleteWriting();
    return std::vector<UInt8>(bytes.begin(), bytes.end());
}

// Runs the same transfer with a proxy that records the fields' names and types in the tree instead
// of writing their values.
void DescribeSkinObject(SkinObject& skin, TypeTree& tree)
{
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, nullptr, 0);
    proxy.Transfer(skin, "Base");
}

// Builds the styles as plain data. No texture has to exist yet, since each is named by its ID.
SkinObject MakeBuiltinSkin()
{
    const ColorRGBAf text(0.9f, 0.9f, 0.9f, 1.0f);
    const ColorRGBAf bright(1.0f, 1.0f, 1.0f, 1.0f);
    SkinObject skin;
    skin.script = Local(kBuiltinSkinScriptLocalID);
    skin.name = "GameSkin";

    SkinStyle& box = skin.box;
    box.name = "box";
    box.states[kNormal] = {Local(11001), text};
    SetOffset(box.border, 6, 6, 6, 6);
    SetOffset(box.margin, 4, 4, 4, 4);
    SetOffset(box.padding, 4, 4, 4, 4);
    box.alignment = 1; // upper centre

    SkinStyle& button = skin.button;
    button.name = "button";
    button.states[kNormal] = {Local(11006), text};
    button.states[kHover] = {Local(11003), bright};
    button.states[kActive] = {Local(11002), text};
    button.states[kOnNormal] = {Local(11005), bright};
    button.states[kOnHover] = {Local(11004), bright};
    // A pressed button looks the same on or off: both states use 11002.
    button.states[kOnActive] = {Local(11002), text};
    SetOffset(button.border, 6, 6, 6, 6);
    SetOffset(button.margin, 4, 4, 4, 4);
    SetOffset(button.padding, 6, 6, 3, 3);
    button.alignment = 4; // middle centre

    SkinStyle& toggle = skin.toggle;
    toggle.name = "toggle";
    toggle.states[kNormal] = {Local(11018), text};
    toggle.states[kHover] = {Local(11014), bright};
    toggle.states[kActive] = {Local(11013), text};
    toggle.states[kOnNormal] = {Local(11016), text};
    toggle.states[kOnHover] = {Local(11015), bright};
    toggle.states[kOnActive] = {Local(11017), text};
    // The box keeps its 14 pixels at the top left; the middle and the far
    // slices are the clear columns and rows, so that only the box shows
    // however wide the toggle is (with no middle, the stretch would smear
    // the box's edge across the toggle).
    SetOffset(toggle.border, 14, 1, 14, 1);
    SetOffset(toggle.margin, 4, 4, 4, 4);
    // The 14-pixel box and a gap of 4, so that the text starts to the right of the box.
    SetOffset(toggle.padding, 18, 0, 0, 0);
    toggle.alignment = 0; // upper left

    SkinStyle& label = skin.label;
    label.name = "label";
    // Only the colour is set; a label is given no background texture.
    label.states[kNormal].textColor = text;
    SetOffset(label.margin, 4, 4, 4, 4);
    SetOffset(label.padding, 2, 2, 2, 2);
    label.wordWrap = true;

    SkinStyle& window = skin.window;
    window.name = "window";
    window.states[kNormal] = {Local(11023), text};
    window.states[kOnNormal] = {Local(11022), bright};
    // The frame's slices fit in its 16 pixels; the title sits over its top.
    SetOffset(window.border, 6, 6, 6, 6);
    // The 20 at the top leaves room for the title, and the content offset of -16 below moves the
    // title up into it: 20 - 16 = 4 pixels from the top edge.
    SetOffset(window.padding, 8, 8, 20, 8);
    window.alignment = 1;
    window.contentOffset[1] = -16;
    return skin;
}

// False when the script or a texture cannot be made; the skin itself is then not added, and
// WriteBuiltinResources writes no file. On failure `added` still lists what was made before it,
// for the caller to destroy.
bool AddBuiltinSkin(SerializedFileWriter& writer, std::vector<Object*>& added)
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(CLASS_MonoScript, 0, kMemBaseObject, kCreateRegistered));
    if (script == nullptr)
        return false;
    script->InitializeAndRegisterScript("", "GUISkin", "OrvikEngine", "OrvikEngine.dll", false);
    script->SetName("GUISkin");
    writer.AddObject(kBuiltinSkinScriptLocalID, *script);
    added.push_back(script);
    bool made = true;
    for (const SkinTexture& texture : kSkinTextures)
    {
        Texture2D* produced = ProduceSkinTexture(texture);
        if (produced == nullptr)
        {
            made = false;
            break;
        }
        added.push_back(produced);
        writer.AddObject(texture.localID, *produced);
    }
    if (made)
    {
        SkinObject skin = MakeBuiltinSkin();
        LocalSerializedObjectIdentifier scriptReference;
        // The skin is tied to its script in two places, the script field that MakeBuiltinSkin sets
        // and this script type entry; both must use the same local ID.
        scriptReference.localIdentifierInFile = kBuiltinSkinScriptLocalID;
        const SInt16 scriptIndex = static_cast<SInt16>(writer.AddScriptType(scriptReference));
        // With type trees, a type of its own: the script's fields follow the
        // behaviour's. Without, the stored script says how to read it.
        const SInt32 typeID = writer.HasTypeTrees() ? -1 : CLASS_ZeruVizorozud;
        if (writer.HasTypeTrees())
        {
            TypeTree tree;
            DescribeSkinObject(skin, tree);
            writer.SetType(typeID, &tree);
        }
        // The skin goes in as finished bytes and not as an Object like the script and textures, so
        // there is nothing to append to `added`. With type trees, typeID has to be the one passed
        // to SetType, which links the bytes to their description.
        writer.AddRawObject(kBuiltinSkinLocalID, CLASS_ZeruVizorozud, StreamSkinObject(skin), typeID, scriptIndex);
    }
    return made;
}
