// The stored property sheet of materials: its stored form through every
// reader, first-entry-wins for repeated names, and how it learns a shader's
// defaults and hands its values to a live sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/OrvikPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/ShaderTestClasses.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
Kromel::FastPropertyName Name(const char* text)
{
    return Kromel::FastPropertyName(text);
}

class OrvikPropertySheetTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterShaderTestClassesOnce(); }

    // Every component gets a different value, so a reader that mixes up scale with offset, or x
    // with y, fails the comparison. _BumpMap keeps a default-constructed entry, which shows that
    // an entry with nothing set still survives the round trip.
    static OrvikPropertySheet MakeStored()
    {
        OrvikPropertySheet sheet;
        OrvikPropertySheet::OrvikTexEnv tex;
        tex.m_Scale = Vector2f(2.0f, 3.0f);
        tex.m_Offset = Vector2f(0.5f, -0.25f);
        sheet.m_TexEnvs[Name("_MainTex")] = tex;
        sheet.m_TexEnvs[Name("_BumpMap")] = OrvikPropertySheet::OrvikTexEnv();
        sheet.m_Floats[Name("_Shininess")] = 0.75f;
        sheet.m_Floats[Name("_Cutoff")] = -1.5f;
        sheet.m_Colors[Name("_Color")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        return sheet;
    }

    // The sizes are compared first, then each name in a is looked up in b. Names are unique within
    // a map, so equal sizes with every name found mean the same set of names. Textures are
    // compared by instance ID, so nothing has to be resolved. An ASSERT that fails here only
    // leaves this helper; the calling test carries on.
    static void ExpectEqual(const OrvikPropertySheet& a, const OrvikPropertySheet& b)
    {
        ASSERT_EQ(a.m_TexEnvs.size(), b.m_TexEnvs.size());
        for (const auto& entry : a.m_TexEnvs)
        {
            auto found = b.m_TexEnvs.find(entry.first);
            ASSERT_NE(found, b.m_TexEnvs.end()) << entry.first.GetName();
            EXPECT_EQ(entry.second.m_Scale, found->second.m_Scale);
            EXPECT_EQ(entry.second.m_Offset, found->second.m_Offset);
            EXPECT_EQ(entry.second.m_Texture.GetInstanceID(), found->second.m_Texture.GetInstanceID());
        }
        EXPECT_EQ(a.m_Floats, b.m_Floats);
        ASSERT_EQ(a.m_Colors.size(), b.m_Colors.size());
        for (const auto& entry : a.m_Colors)
        {
            auto found = b.m_Colors.find(entry.first);
            ASSERT_NE(found, b.m_Colors.end());
            EXPECT_EQ(entry.second, found->second);
        }
    }

    // The streamed bytes of a float map with the given entries, empty texture and colour maps.
    static dynamic_array<UInt8> FloatsOnly(std::initializer_list<std::pair<const char*, float>> entries)
    {
        // The bytes are built by hand because a map cannot hold the same name twice, and a
        // repeated name is what the caller needs to stream.
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        // The maps stream in the order textures, floats, colours, each led by its entry count, so
        // this zero and the last one are the two empty maps.
        AppendRaw(bytes, SInt32(0));
        AppendRaw(bytes, SInt32(entries.size()));
        for (const auto& entry : entries)
        {
            const SInt32 length = static_cast<SInt32>(std::strlen(entry.first));
            AppendRaw(bytes, length);
            const UInt8* text = reinterpret_cast<const UInt8*>(entry.first);
            // The name carries no terminator and is padded with zeros to a multiple of four.
            // Testing the total size is enough because everything before the name is already
            // aligned. "_Twice" takes 4 bytes of length, 6 of text, 2 of padding and 4 of value,
            // 16 in all.
            bytes.insert(bytes.end(), text, text + length);
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
            AppendRaw(bytes, entry.second);
        }
        AppendRaw(bytes, SInt32(0));
        return bytes;
    }

    // gtest builds a new fixture for each test, so each one gets its own instance; the colour test
    // switches the space through it.
    ScopedColorSpace m_ColorSpace;
};

TEST_F(OrvikPropertySheetTest, TheStoredFormReadsBackEqualThroughEveryReader)
{
    OrvikPropertySheet written = MakeStored();

    OrvikPropertySheet streamed;
    const dynamic_array<UInt8> bytes = WriteToBytes(written);
    // The reader returns how many bytes it consumed; matching the full size shows that nothing was
    // left unread.
    EXPECT_EQ(bytes.size(), ReadFromBytes(streamed, bytes));
    ExpectEqual(written, streamed);

    OrvikPropertySheet swapped;
    const dynamic_array<UInt8> swappedBytes = WriteToBytes<true>(written);
    // If both forms were identical, the swapped round trip below would prove nothing about byte
    // swapping.
    EXPECT_NE(0, std::memcmp(bytes.data(), swappedBytes.data(), bytes.size()));
    ReadFromBytes<true>(swapped, swappedBytes);
    ExpectEqual(written, swapped);

    TypeTree tree;
    GenerateTree(written, tree);
    OrvikPropertySheet safe;
    // An entry already in the target must be gone after the read; if it stayed, the float maps
    // would differ in ExpectEqual.
    safe.m_Floats[Name("_Stale")] = 9.0f;
    SafeReadFromBytes(safe, tree, bytes);
    ExpectEqual(written, safe);

    const std::string description = DescribeTree(written);
    for (const char* part :
         {"OrvikPropertySheet", "m_TexEnvs", "FastPropertyName", "OrvikTexEnv", "PPtr<Texture>", "m_Floats", "ColorRGBA", "m_Colors"})
        EXPECT_NE(std::string::npos, description.find(part)) << part;
}

TEST_F(OrvikPropertySheetTest, NamesAreStoredAsTextAndARepeatedNameKeepsItsFirstEntry)
{
    OrvikPropertySheet sheet;
    sheet.m_Floats[Name("_Old")] = 5.0f;
    const dynamic_array<UInt8> bytes = FloatsOnly({{"_Fresh_Name_A", 1.0f}, {"_Twice", 2.0f}, {"_Twice", 3.0f}});
    // The second "_Twice" must still be consumed even though its value is dropped. The stream is
    // 68 bytes: two counts (8), entries of 24, 16 and 16, and the last count (4).
    EXPECT_EQ(bytes.size(), ReadFromBytes(sheet, bytes));
    // The size is checked before the lookups because operator[] would insert a missing name and
    // change it.
    ASSERT_EQ(2u, sheet.m_Floats.size());
    EXPECT_EQ(1.0f, sheet.m_Floats[Name("_Fresh_Name_A")]);
    EXPECT_EQ(2.0f, sheet.m_Floats[Name("_Twice")]);
    EXPECT_EQ(0u, sheet.m_Floats.count(Name("_Old")));
}

TEST_F(OrvikPropertySheetTest, ShaderDefaultsAreLearnedOnceWithoutTheTexturesLinkedVectors)
{
    Kromel::PropertySheet defaults;
    defaults.SetFloat(Name("_Gloss").index, 0.5f);
    defaults.SetVector(Name("_Tint").index, Vector4f(1, 2, 3, 4));
    defaults.SetTextureWithPlacement(Name("_Detail").index, nullptr, Vector2f(4, 5), Vector2f(0.25f, 0.5f));
    // Setting a placement also creates the linked _ST vector. Without this check, its absence from
    // the stored sheet further down could pass simply because there was nothing to skip.
    ASSERT_NE(nullptr, defaults.FindVector(Name("_Detail_ST").index));

    OrvikPropertySheet stored;
    // This name already has a value, so the shader's default of 0.5 must not replace it.
    stored.m_Floats[Name("_Gloss")] = 0.9f;
    EXPECT_TRUE(stored.AddNewKromelProps(defaults));
    // The result tells whether anything was added; the second call finds every name present and
    // returns false.
    EXPECT_FALSE(stored.AddNewKromelProps(defaults));

    EXPECT_EQ(0.9f, stored.m_Floats[Name("_Gloss")]);
    // A plain vector default is stored among the colours, x to r through w to a.
    EXPECT_EQ(ColorRGBAf(1, 2, 3, 4), stored.m_Colors[Name("_Tint")]);
    for (const char* linked : {"_Detail_ST", "_Detail_TexelSize", "_Detail_HDR"})
        EXPECT_EQ(0u, stored.m_Colors.count(Name(linked))) << linked;
    // count does not insert, so this proves the entry was learned before operator[] below could
    // create a default one.
    ASSERT_EQ(1u, stored.m_TexEnvs.count(Name("_Detail")));
    const OrvikPropertySheet::OrvikTexEnv& tex = stored.m_TexEnvs[Name("_Detail")];
    EXPECT_EQ(Vector2f(4, 5), tex.m_Scale);
    EXPECT_EQ(Vector2f(0.25f, 0.5f), tex.m_Offset);
    EXPECT_EQ(0, tex.m_Texture.GetInstanceID());
}

TEST_F(OrvikPropertySheetTest, StoredValuesReachOnlyDeclaredPropertiesOfTheirKindAndColoursGoLinear)
{
    struct Case
    {
        ColorSpace space;
        float colorChannel; // expected live r of a colour-tagged property stored as 0.5
    };
    // The sRGB curve for 0.5: (0.555 / 1.055) to the power 2.4, about 0.214.
    const float linearHalf = std::pow((0.5f + 0.055f) / 1.055f, 2.4f);
    for (const Case& c : {Case{kGammaColorSpace, 0.5f}, Case{kLinearColorSpace, linearHalf}})
    {
        m_ColorSpace.Set(c.space);

        Kromel::PropertySheet live;
        live.SetVector(Name("_Color").index, Vector4f(0, 0, 0, 0));
        live.SetColorTag(Name("_Color").index);
        live.SetVector(Name("_Vec").index, Vector4f(0, 0, 0, 0));
        // Declared as a vector but stored below as a float; the sevens reveal any write to it.
        live.SetVector(Name("_ColorAsFloat").index, Vector4f(7, 7, 7, 7));
        live.SetColorTag(Name("_ColorAsFloat").index);
        live.SetFloat(Name("_F").index, 1.0f);

        OrvikPropertySheet stored;
        stored.m_Colors[Name("_Color")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
        stored.m_Colors[Name("_Vec")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
        stored.m_Floats[Name("_ColorAsFloat")] = 3.0f;
        stored.m_Floats[Name("_F")] = 2.0f;
        stored.m_Floats[Name("_Undeclared")] = 4.0f;
        stored.AssignDefinedPropertiesTo(live);

        const Vector4f color = *live.FindVector(Name("_Color").index);
        EXPECT_NEAR(c.colorChannel, color.x, 1e-5f) << c.space;
        EXPECT_NEAR(c.colorChannel, color.z, 1e-5f);
        // Alpha is not converted, so it stays exactly 0.5 in both colour spaces.
        EXPECT_EQ(0.5f, color.w);
        // _Vec has no colour tag, so its stored colour arrives unconverted even in linear space.
        EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), *live.FindVector(Name("_Vec").index));
        EXPECT_EQ(Vector4f(7, 7, 7, 7), *live.FindVector(Name("_ColorAsFloat").index));
        EXPECT_EQ(nullptr, live.FindFloat(Name("_ColorAsFloat").index));
        EXPECT_EQ(2.0f, *live.FindFloat(Name("_F").index));
        EXPECT_EQ(nullptr, live.FindFloat(Name("_Undeclared").index));
        // Assigning leaves the stored sheet alone: a value the live sheet does not declare is
        // kept.
        EXPECT_EQ(1u, stored.m_Floats.count(Name("_Undeclared")));
    }
}

TEST_F(OrvikPropertySheetTest, AStoredTextureReferenceReachesTheSlotOnlyWhenItIsATexture)
{
    Texture2D* texture = ProduceObject<Texture2D>();
    // A registered object with a valid instance ID that is not a texture, so only its type can
    // keep it out of the slot.
    Object* other = Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered);
    struct Case
    {
        int instanceID;
        bool shown;
    };
    for (const Case& c : {Case{texture->GetInstanceID(), true}, Case{other->GetInstanceID(), false}, Case{0, false}})
    {
        Kromel::PropertySheet live;
        // Declares the slot without a texture; only declared properties receive stored values.
        live.SetTexture(Name("_MainTex").index, nullptr);
        OrvikPropertySheet stored;
        OrvikPropertySheet::OrvikTexEnv tex;
        tex.m_Texture = PPtr<Texture>(c.instanceID);
        tex.m_Scale = Vector2f(2, 2);
        stored.m_TexEnvs[Name("_MainTex")] = tex;
        stored.AssignDefinedPropertiesTo(live);
        const Kromel::TexEnv* slot = live.FindTexEnv(Name("_MainTex").index);
        ASSERT_NE(nullptr, slot);
        EXPECT_EQ(c.shown ? static_cast<Kromel::TextureSlotSource*>(texture) : nullptr, slot->GetOwnerTexture()) << c.instanceID;
        // Scale arrives in all three cases, even when the reference itself is turned down.
        EXPECT_EQ(Vector2f(2, 2), slot->GetScale());
        // Runs in each pass while the texture still exists; the objects are destroyed only after
        // the loop.
        live.MainThreadCleanup();
    }
    DestroySingleObject(texture);
    DestroySingleObject(other);
}

TEST_F(OrvikPropertySheetTest, AddingAnotherSheetsEntriesKeepsExistingOnes)
{
    OrvikPropertySheet mine;
    mine.m_Colors[Name("_Color")] = ColorRGBAf(1, 0, 0, 1);
    OrvikPropertySheet other = MakeStored();
    // Both sheets now hold _Color with different values, red in mine and green in other, so the
    // check below shows which one wins.
    other.m_Colors[Name("_Color")] = ColorRGBAf(0, 1, 0, 1);
    other.m_Colors[Name("_Extra")] = ColorRGBAf(0, 0, 1, 1);
    mine.AddNewSerializedProps(other);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), mine.m_Colors[Name("_Color")]);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), mine.m_Colors[Name("_Extra")]);
    // mine had no floats or textures, so all of the other sheet's entries arrive, including the
    // default _BumpMap.
    EXPECT_EQ(other.m_Floats, mine.m_Floats);
    EXPECT_EQ(2u, mine.m_TexEnvs.size());
}
} // namespace
