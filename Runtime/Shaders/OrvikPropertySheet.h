// The stored form of a material's property values: textures with their
// placement, floats and colours by property name, independent of any shader,
// so that a material keeps values for properties its current shader does not
// declare. Colours are kept as entered (gamma space). Names are written as
// text and interned when read; a name that a stream holds twice keeps its
// first entry.
#pragma once

#include <map>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"

class Texture;

namespace Kromel
{
class PropertySheet;
}

// A property name is stored as its text ("name") and interned when read.
template <> struct SerializeTraits<Kromel::FastPropertyName>
{
    typedef Kromel::FastPropertyName value_type;
    static const char* GetTypeString(const void*) { return "FastPropertyName"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    // The text's length.
    static constexpr size_t MinimumStreamedSize() { return 4; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        std::string text;
        if constexpr (TransferFunction::IsWriting())
            text = data.GetName();
        transfer.Transfer(text, "name");
        if constexpr (TransferFunction::IsReading())
            data.Init(text.c_str());
    }
};

class OrvikPropertySheet
{
public:
    struct OrvikTexEnv
    {
        Vector2f m_Scale = Vector2f(1.0f, 1.0f);
        Vector2f m_Offset = Vector2f(0.0f, 0.0f);
        PPtr<Texture> m_Texture;

        static const char* GetTypeString() { return "OrvikTexEnv"; }
        static constexpr bool MightContainPPtr() { return true; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Texture, "m_Texture");
            transfer.Transfer(m_Scale, "m_Scale");
            transfer.Transfer(m_Offset, "m_Offset");
        }
    };

    typedef std::map<Kromel::FastPropertyName, OrvikTexEnv> TexEnvMap;
    typedef std::map<Kromel::FastPropertyName, float> FloatMap;
    typedef std::map<Kromel::FastPropertyName, ColorRGBAf> ColorMap;

    static const char* GetTypeString() { return "OrvikPropertySheet"; }
    static constexpr bool MightContainPPtr() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }

    // Adds what the stored sheet lacks of a shader's default sheet: floats,
    // vectors (as colours, unconverted; a texture's linked "_ST",
    // "_TexelSize" and "_HDR" vectors are not properties of their own) and
    // textures with the slot's placement but no texture. True when anything
    // was added.
    bool AddNewKromelProps(const Kromel::PropertySheet& defaults);
    // Writes the stored values of the properties the live sheet has; colours
    // of properties tagged as colours go to linear space when the active
    // colour space is linear. A stored texture reference that is not a
    // texture counts as none.
    void AssignDefinedPropertiesTo(Kromel::PropertySheet& target) const;
    // Copies the other sheet's entries whose names this sheet lacks.
    void AddNewSerializedProps(const OrvikPropertySheet& other);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
