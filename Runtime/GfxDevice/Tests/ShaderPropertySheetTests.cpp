// Property sheets and texture slots (the shader registries are built into the
// device's library).
#include <gtest/gtest.h>

#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"
#include "Testing/LogCapture.h"

using Kromel::PropertySheet;

namespace
{
// The sheet's calls take the bare index of a name, not the FastPropertyName itself.
int SheetName(const char* text)
{
    return Kromel::FastPropertyName(text).index;
}

// A texture as the slots see it.
class SlotTexture : public Kromel::TextureSlotSource
{
public:
    SlotTexture(int id, TextureDimension dim) : m_ID(id), m_Dim(dim) {}
    TextureID GetSlotTextureID() const override { return m_ID; }
    TextureDimension GetSlotDimension() const override { return m_Dim; }
    // Stands for a texture of 64 by 32: one over width, one over height, width, height. The sides
    // differ so that swapped components would show.
    Vector4f GetSlotTexelSize() const override { return Vector4f(1.0f / 64.0f, 1.0f / 32.0f, 64.0f, 32.0f); }
    // The first value depends on the flag, 4 for linear and 2 otherwise, so a test can tell which
    // one the sheet asked for.
    Vector4f GetSlotDecodeValues(bool linear) const override { return Vector4f(linear ? 4.0f : 2.0f, 1.0f, 0.0f, 0.0f); }

private:
    TextureID m_ID;
    TextureDimension m_Dim;
};

void ExpectVector(const Vector4f& expected, const Vector4f* actual, const char* what)
{
    // A fatal assertion leaves only this helper, which is enough to keep the reads below from
    // following a null pointer; the calling test goes on.
    ASSERT_NE(nullptr, actual) << what;
    EXPECT_EQ(expected.x, actual->x) << what;
    EXPECT_EQ(expected.y, actual->y) << what;
    EXPECT_EQ(expected.z, actual->z) << what;
    EXPECT_EQ(expected.w, actual->w) << what;
}
} // namespace

TEST(PropertySheet, TextureOnAnUndeclaredNameMakesASlotOfAnyDimensionWithItsLinkedVectors)
{
    LogCapture log;
    PropertySheet sheet;
    const int st = SheetName("_SheetUndeclared_ST");
    sheet.SetVector(st, Vector4f(5.0f, 6.0f, 7.0f, 8.0f)); // set before the property exists: kept, then linked
    SlotTexture texture(7, kTexDim3D);
    const int name = SheetName("_SheetUndeclared");
    sheet.SetTexture(name, &texture);

    // An undeclared name gets a slot that accepts any dimension, so binding a 3D texture to it
    // logs nothing.
    EXPECT_TRUE(log.Lines().empty());
    const PropertySheet::TextureProperty* property = sheet.FindTextureProperty(name);
    ASSERT_NE(nullptr, property);
    EXPECT_EQ(kTexDimAny, property->texEnv->GetDeclaredDim());
    EXPECT_EQ(7, property->texEnv->GetTextureID().m_ID);
    // The property points at the sheet's own vector, not at a copy, so a change through either is
    // seen by both. The vector set before the property existed is taken over in the same way.
    EXPECT_EQ(sheet.FindVector(st), property->scaleOffsetValue);
    // Scale-offset is recomputed from the slot when the texture is set.
    ExpectVector(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), sheet.FindVector(st), "_ST");
    ExpectVector(Vector4f(1.0f / 64.0f, 1.0f / 32.0f, 64.0f, 32.0f), sheet.FindVector(SheetName("_SheetUndeclared_TexelSize")),
                 "texel size");
    // The 2 shows that the decode values were asked for with the linear flag off.
    ExpectVector(Vector4f(2.0f, 1.0f, 0.0f, 0.0f), sheet.FindVector(SheetName("_SheetUndeclared_HDR")), "decode");
    // The texture keeps a count of the slots that show it, and binding entered this one.
    EXPECT_EQ(1u, texture.GetTexEnvUserCount());

    // No texture: neutral texel size and decode values; scale and offset stay.
    sheet.SetTextureScale(name, 2.0f, 3.0f);
    // The property pointer found earlier is used again below, since unbinding keeps the property
    // and its linked vectors and changes only their values.
    sheet.SetTexture(name, nullptr);
    ExpectVector(Vector4f(1.0f, 1.0f, 1.0f, 1.0f), property->texelSizeValue, "texel size without texture");
    ExpectVector(Vector4f(1.0f, 0.01f, 0.0f, 0.0f), property->hdrDecodeValue, "decode without texture");
    ExpectVector(Vector4f(2.0f, 3.0f, 0.0f, 0.0f), property->scaleOffsetValue, "_ST without texture");
}

TEST(PropertySheet, ATextureOfAnotherDimensionIsBoundAndReported)
{
    PropertySheet sheet;
    const int name = SheetName("_SheetDeclared2D");
    // This declares the property as 2D ahead of the binding, so the slot has a dimension to
    // disagree with. The test keeps no pointer to it and reaches it through the sheet.
    sheet.AddTextureProperty(name, ORVIK_NEW(Kromel::TexEnv, kMemShader)(-1, kTexDim2D));
    SlotTexture texture(9, kTexDim3D);
    LogCapture log;
    sheet.SetTexture(name, &texture);
    // The mismatch is reported but not refused: the 3D texture is bound to the 2D slot all the
    // same.
    EXPECT_EQ(9, sheet.FindTexEnv(name)->GetTextureID().m_ID);
    const std::vector<std::string> errors = log.Lines(LogType_Error);
    // One assignment logs two errors, first without the property's name and then with it. The
    // count is asserted because both are indexed below.
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("Error assigning 3D texture to 2D texture property: Dimensions must match", errors[0]);
    EXPECT_EQ("Error assigning 3D texture to 2D texture property '_SheetDeclared2D': Dimensions must match", errors[1]);
}

TEST(PropertySheet, SettersLookupsAndColourTags)
{
    PropertySheet sheet;
    const int v = SheetName("_SheetIndexed");
    // Setting one component of a missing vector creates the vector with 0 in the other three.
    sheet.SetVectorIndexed(v, 2, 5.0f);
    ExpectVector(Vector4f(0.0f, 0.0f, 5.0f, 0.0f), sheet.FindVector(v), "indexed on a missing vector");
    sheet.SetVectorIndexed(v, 0, 1.0f);
    // On a vector that exists only the given component changes, so the 5 set before stays.
    ExpectVector(Vector4f(1.0f, 0.0f, 5.0f, 0.0f), sheet.FindVector(v), "indexed on a present vector");

    const int tag = SheetName("_SheetTagOnly");
    sheet.SetColorTag(tag);
    EXPECT_TRUE(sheet.GetColorTag(tag));
    // A colour tag is kept apart from the values: a name with a tag alone does not count as a
    // property until a value is set.
    EXPECT_FALSE(sheet.HasProperty(tag));
    sheet.SetFloat(tag, 1.0f);
    EXPECT_TRUE(sheet.HasProperty(tag));
    EXPECT_FALSE(sheet.GetColorTag(v));

    // The texture-scale setters make the property without binding anything.
    const int t = SheetName("_SheetScaled");
    // Index 3 is the y offset. The rest of the vector keeps the identity, scale 1 and offset 0,
    // which gives (1, 1, 0, 0.5).
    sheet.SetTextureScaleAndOffsetIndexed(t, 3, 0.5f);
    EXPECT_EQ(0, sheet.FindTexEnv(t)->GetAssignedTextureID().m_ID);
    ExpectVector(Vector4f(1.0f, 1.0f, 0.0f, 0.5f), sheet.FindTextureProperty(t)->scaleOffsetValue, "indexed offset");
    // The only float is the one set on the tagged name; the tag itself adds nothing to the count.
    EXPECT_EQ(1u, sheet.GetFloatCount());
    EXPECT_EQ(4u, sheet.GetVectorCount()); // the indexed one and the three linked to the texture
    // The total is exact, with the four vectors counted above entering as 4 * 20, so a change in
    // what an entry holds has to be carried over here.
    EXPECT_EQ(sizeof(PropertySheet) + 8 + 4 * 20 + 36 + 8, sheet.GetMemoryUsage());
}

TEST(PropertySheet, LerpBlendsFloatsAndVectorsOfTheFirstSheet)
{
    // The name in both sheets carries a float and a vector at once, and the sheets keep the two
    // kinds apart.
    const int both = SheetName("_SheetLerpBoth"), onlyA = SheetName("_SheetLerpOnlyA"), onlyB = SheetName("_SheetLerpOnlyB");
    PropertySheet a, b;
    a.SetFloat(both, 2.0f);
    a.SetFloat(onlyA, 4.0f);
    a.SetVector(both, Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    b.SetFloat(both, 6.0f);
    b.SetFloat(onlyB, 8.0f);
    b.SetVector(both, Vector4f(3.0f, 4.0f, 5.0f, 6.0f));
    b.SetMatrix(both, Matrix4x4f::CreateIdentity());

    struct Case
    {
        // A float missing from the second sheet blends towards 0: onlyA goes from 4 through 2 to
        // 0. For the name in both, halfway is 2 + (6 - 2) * 0.5 = 4, and the vector's x goes from
        // 1 through 2 to 3.
        float t, both, onlyA, vectorX;
    } const cases[] = {{0.0f, 2.0f, 4.0f, 1.0f}, {1.0f, 6.0f, 0.0f, 3.0f}, {0.5f, 4.0f, 2.0f, 2.0f}};
    for (const Case& c : cases)
    {
        PropertySheet out;
        out.LerpProperties(a, b, c.t);
        EXPECT_EQ(c.both, *out.FindFloat(both)) << c.t;
        // At t = 1 the float has reached 0 but is still present, so the lookup may be
        // dereferenced.
        EXPECT_EQ(c.onlyA, *out.FindFloat(onlyA)) << c.t;
        EXPECT_EQ(c.vectorX, out.FindVector(both)->x) << c.t;
        // The first sheet decides which names appear, so a float found only in the second is
        // missing even at t = 1. Its matrix is not carried over either.
        EXPECT_EQ(nullptr, out.FindFloat(onlyB)) << c.t;
        EXPECT_EQ(nullptr, out.FindMatrix(both)) << c.t;
    }
}

TEST(PropertySheet, ACopySharesNoTextureSlotWithItsSource)
{
    // Declared ahead of the sheet, so it is destroyed after it and outlives the slot that shows
    // it.
    SlotTexture texture(3, kTexDim2D);
    PropertySheet source;
    const int name = SheetName("_SheetCopied");
    source.SetTexture(name, &texture);
    source.SetTextureScale(name, 2.0f, 2.0f);
    source.SetFloat(SheetName("_SheetCopiedFloat"), 1.5f);

    PropertySheet* copy = ORVIK_NEW(PropertySheet, kMemShader)(source);
    // The copy starts with a reference count of its own, which the Release at the end of the test
    // brings to zero.
    EXPECT_EQ(1, copy->GetRefCount());
    EXPECT_EQ(1.5f, *copy->FindFloat(SheetName("_SheetCopiedFloat")));
    // The slot is duplicated, not shared, and names the copy as its owner. The texture therefore
    // counts two users.
    ASSERT_NE(source.FindTexEnv(name), copy->FindTexEnv(name));
    EXPECT_EQ(copy, copy->FindTexEnv(name)->GetOwnerSheet());
    EXPECT_EQ(2u, texture.GetTexEnvUserCount());
    ExpectVector(Vector4f(2.0f, 2.0f, 0.0f, 0.0f), copy->FindTextureProperty(name)->scaleOffsetValue, "copied _ST");

    copy->SetTextureScale(name, 4.0f, 4.0f);
    ExpectVector(Vector4f(2.0f, 2.0f, 0.0f, 0.0f), source.FindTextureProperty(name)->scaleOffsetValue, "source _ST");

    // The texture's UV scale reaches every slot that shows it, through the linked vector.
    texture.SetUVScale(0.5f, 0.25f);
    // The texture's UV scale multiplies the slot's own scale: 2 * 0.5 = 1 and 2 * 0.25 = 0.5.
    ExpectVector(Vector4f(1.0f, 0.5f, 0.0f, 0.0f), source.FindTextureProperty(name)->scaleOffsetValue, "source after UV scale");
    EXPECT_EQ(0.25f, copy->FindTexEnv(name)->GetUVScale().y);

    // Takes the copy's slot off the texture's list while the copy is still alive, so the count
    // below is due to the clean-up and not to the release.
    copy->MainThreadCleanup();
    EXPECT_EQ(1u, texture.GetTexEnvUserCount());
    copy->Release(kMemShader);
}

TEST(TexEnv, TilingNearTheIdentityIsStoredExactly)
{
    struct Case
    {
        // A scale 5e-7 away from 1, on either side, is stored as exactly 1, while 1.01 is kept as
        // given.
        float x, y, storedX;
    } const cases[] = {{1.0000005f, 1.0f, 1.0f}, {1.01f, 1.0f, 1.01f}, {0.9999995f, 0.9999995f, 1.0f}};
    for (const Case& c : cases)
    {
        Kromel::TexEnv slot;
        slot.SetTextureScale(c.x, c.y);
        EXPECT_EQ(c.storedX, slot.GetScale().x) << c.x;
    }
    Kromel::TexEnv slot;
    // Offsets are drawn to 0 in the same way, from both sides.
    slot.SetTextureOffset(1e-7f, -1e-7f);
    EXPECT_EQ(0.0f, slot.GetOffset().x);
    EXPECT_EQ(0.0f, slot.GetOffset().y);
}

TEST(TexEnv, AnEmptySlotShowsTheDefaultTextureOfItsDimension)
{
    // This default is shared by all slots, so it is set back to an empty ID further down, before
    // the next part of the test.
    Kromel::SetDefaultTextureForDimension(kTexDimAny, TextureID(42));
    Kromel::TexEnv slot;
    TexEnvData data;
    // Bits outside the dimension are set beforehand to show that PrepareData adds the dimension to
    // the field and keeps what was there.
    data.texDim = 0x70;
    slot.PrepareData(&data);
    EXPECT_EQ(42, data.textureID.m_ID);
    // A slot that accepts any dimension still has to report a real one, and with the default
    // texture it reports 2D.
    EXPECT_EQ(0x70 | kTexDim2D, data.texDim);
    EXPECT_EQ(42, slot.GetTextureID().m_ID);
    // The next frame finds the default kept in the slot: still 2D, not "any".
    TexEnvData again;
    again.texDim = 0x70;
    slot.PrepareData(&again);
    EXPECT_EQ(42, again.textureID.m_ID);
    EXPECT_EQ(0x70 | kTexDim2D, again.texDim);
    Kromel::SetDefaultTextureForDimension(kTexDimAny, TextureID());

    // A texture that goes away takes its slots off its list; the last user
    // moves into the freed place.
    Kromel::TexEnv a, b, c;
    {
        SlotTexture texture(5, kTexDim2D);
        a.SetTextureInfo(TextureID(5), kTexDim2D, &texture, nullptr);
        b.SetTextureInfo(TextureID(5), kTexDim2D, &texture, nullptr);
        c.SetTextureInfo(TextureID(5), kTexDim2D, &texture, nullptr);
        // This slot was bound first, so its removal opens a place ahead of the others and the last
        // one has to move into it.
        a.MainThreadCleanup();
        EXPECT_EQ(2u, texture.GetTexEnvUserCount());
        texture.SetMipBias(1.5f);
        EXPECT_EQ(0.0f, a.GetMipBias());
        // The new bias reaching both remaining slots shows that neither was lost in the move,
        // while the detached one keeps its 0.
        EXPECT_EQ(1.5f, b.GetMipBias());
        EXPECT_EQ(1.5f, c.GetMipBias());
    }
    // The slots outlive the texture here. Its destruction cleared their owner, so they are not
    // left with a pointer to a dead object.
    EXPECT_EQ(nullptr, b.GetOwnerTexture());
    EXPECT_EQ(nullptr, c.GetOwnerTexture());
}

TEST(TexEnv, CombinerWordsUnpackIntoTheirFields)
{
    // In the first word the scale is in bits 24 and up, the first operand from bit 18, the first
    // source in bits 16 and 17, the operation in bits 8 to 15, the second operand from bit 2 and
    // the second source in bits 0 and 1. Both words with three arguments have the operation byte's
    // top bit set, as in 0xA3 and 0x98; the 5 of the first word does not.
    struct Case
    {
        uint32_t word;
        int operation, sources[3], operands[3], scale;
    } const cases[] = {
        // Two arguments: the operation byte as it is.
        {(2u << 24) | (0x0Bu << 18) | (2u << 16) | (5u << 8) | (1u << 2) | 1u, 5, {2, 1, 0}, {0x0B, 1, 0}, 2},
        // Three arguments: operation byte 0xA3 (bit 5 set) gives 8; third source 3, operand 1.
        {0x0100A300u, 8, {0, 0, 3}, {0, 0, 1}, 1},
        // Bits 11-12 set: third operand 7; bits 5 and 6 clear: operation 5.
        {0x00009800u, 5, {0, 0, 0}, {0, 0, 7}, 0},
    };
    for (const Case& c : cases)
    {
        // Left uninitialised on purpose of the check: the decoder has to write every output,
        // including 0 for the third source and operand when there are only two arguments.
        int operation, sources[3], operands[3], scale;
        Kromel::combiner::DecodeTextureCombinerDescriptor(c.word, operation, sources, operands, scale);
        EXPECT_EQ(c.operation, operation) << std::hex << c.word;
        EXPECT_EQ(c.scale, scale) << std::hex << c.word;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(c.sources[i], sources[i]) << std::hex << c.word << " argument " << i;
            EXPECT_EQ(c.operands[i], operands[i]) << std::hex << c.word << " argument " << i;
        }
    }
}
