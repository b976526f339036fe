// The built-in GUI skin "GameSkin/GameSkin.guiskin" (a script object of the
// "GUISkin" script, 12001) and its textures 11001-11026, drawn here as small
// nine-slice images of our own. The styles' stored form is written by a
// record of this tool, independent of the GUI's own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
class TypeTree;

constexpr SInt64 kBuiltinSkinLocalID = 11000;
constexpr SInt64 kBuiltinSkinScriptLocalID = 12001;

// A stored reference as a file holds it (same file: file ID 0).
struct SkinFileReference
{
    SInt32 fileID = 0;
    SInt64 pathID = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

struct SkinOffset
{
    SInt32 left = 0, right = 0, top = 0, bottom = 0;
    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

struct SkinStyleState
{
    SkinFileReference background;
    ColorRGBAf textColor = ColorRGBAf(0, 0, 0, 1);
    static const char* GetTypeString() { return "GUIStyleState"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(textColor, "m_TextColor");
    }
};

// One style as a file stores it.
struct SkinStyle
{
    std::string name;
    // normal, hover, active, focused, onNormal, onHover, onActive, onFocused
    SkinStyleState states[8];
    SkinOffset border, margin, padding, overflow;
    SkinFileReference font;
    SInt32 fontSize = 0;
    SInt32 fontStyle = 0;
    SInt32 alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    SInt32 textClipping = 0;
    SInt32 imagePosition = 0;
    float contentOffset[2] = {0, 0};
    float fixedWidth = 0;
    float fixedHeight = 0;
    bool stretchWidth = true;
    bool stretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kStateNames[8] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                   "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        transfer.Transfer(name, "m_Name");
        for (int i = 0; i < 8; ++i)
            transfer.Transfer(states[i], kStateNames[i]);
        transfer.Transfer(border, "m_Border");
        transfer.Transfer(margin, "m_Margin");
        transfer.Transfer(padding, "m_Padding");
        transfer.Transfer(overflow, "m_Overflow");
        transfer.TransferWithTypeString(font, "m_Font", "PPtr<Font>");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(fontStyle, "m_FontStyle");
        transfer.Transfer(alignment, "m_Alignment");
        transfer.Transfer(wordWrap, "m_WordWrap");
        transfer.Transfer(richText, "m_RichText");
        transfer.Align();
        transfer.Transfer(textClipping, "m_TextClipping");
        transfer.Transfer(imagePosition, "m_ImagePosition");
        TransferVector2(transfer);
        transfer.Transfer(fixedWidth, "m_FixedWidth");
        transfer.Transfer(fixedHeight, "m_FixedHeight");
        transfer.Transfer(stretchWidth, "m_StretchWidth");
        transfer.Transfer(stretchHeight, "m_StretchHeight");
        transfer.Align();
    }

private:
    struct Vector2Record
    {
        float* xy;
        static const char* GetTypeString() { return "Vector2f"; }
        static constexpr bool MightContainPPtr() { return false; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(xy[0], "x");
            transfer.Transfer(xy[1], "y");
        }
    };
    template <class TransferFunction> void TransferVector2(TransferFunction& transfer)
    {
        Vector2Record record{contentOffset};
        transfer.Transfer(record, "m_ContentOffset");
    }
};

// A GUISkin script object: the behaviour's fields, then the skin's (its font
// and the styles of the built-in controls, in the managed class's order).
struct SkinObject
{
    SkinFileReference gameObject;
    UInt8 enabled = 1;
    SkinFileReference script;
    std::string name;
    SkinFileReference font;
    SkinStyle box, button, toggle, label, window;

    static const char* GetTypeString() { return "ZeruVizorozud"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        const TransferMetaFlags field = static_cast<TransferMetaFlags>(0x800);
        transfer.TransferWithTypeString(gameObject, "m_GameObject", "PPtr<GameObject>");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.TransferWithTypeString(script, "m_Script", "PPtr<MonoScript>");
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.TransferWithTypeString(font, "m_Font", "PPtr<Font>", field);
        transfer.Transfer(box, "m_box", field);
        transfer.Transfer(button, "m_button", field);
        transfer.Transfer(toggle, "m_toggle", field);
        transfer.Transfer(label, "m_label", field);
        transfer.Transfer(window, "m_window", field);
    }
};

// The streamed bytes of a record and its type tree.
std::vector<UInt8> StreamSkinObject(SkinObject& skin);
void DescribeSkinObject(SkinObject& skin, TypeTree& tree);

// The skin of the built-in file: its textures are the local IDs 11001-11026.
SkinObject MakeBuiltinSkin();

// Adds the skin's script (12001), its textures and the skin itself; the
// objects made are appended to `added` (the caller destroys them after the
// file is written). False when an object cannot be made.
class Object;
bool AddBuiltinSkin(SerializedFileWriter& writer, std::vector<Object*>& added);
