// Materials on the recording device: saved and live values with the colour
// rule, keywords, queue and tags without a shader, copies for owners, the
// stored form through every reader, and pass application with its index
// checks and the material's keywords added for one call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/GrabPass.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/FactoryClientScope.h"
#include "Testing/ShaderTestClasses.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Checks a material's values, keywords, stored bytes and pass application against devices that
// note their calls and draw nothing. Most tests use the fixture's single-threaded device, where
// nothing can be recorded, and look at the saved sheet, which is what gets stored, beside the live
// sheet, which is what passes read. The last two tests install a threaded client that notes call
// names on both sides of the render thread, which is how a replayed pass is told from one applied
// again. Objects go into m_Made and are destroyed in reverse, except where a test has to destroy
// them while its client still exists.
Kromel::FastPropertyName N(const char* text)
{
    return Kromel::FastPropertyName(text);
}

// The numbers here are used throughout: the first sub-shader has two passes and the second three,
// the Transparent queue is 3000, and _Gloss starts at 0.25. _Color and _Vec differ in type, so
// that colour conversion can be checked on one and its absence on the other.
const char* const kColorShader = "Shader \"T/MatColor\" { Properties { _Color (\"c\", Color) = (1,1,1,1) _Vec (\"v\", Vector) = (0,0,0,0) "
                                 "_Gloss (\"g\", Float) = 0.25 _MainTex (\"t\", 2D) = \"white\" {} } "
                                 "SubShader { Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Opaque\" } Pass { } Pass { } } "
                                 "SubShader { Pass { } Pass { } Pass { } } }";

class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShaderTestClassesOnce();
        // As the player's start-up does.
        Material::InitializeClass();
        Kromel::InitKromel();
        // The current and the real device are the same object, so calls arrive at once and there
        // is no render thread to wait for.
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        // A single pass without tags, so a material that falls back to this shader can be told
        // from one using m_Shader by its pass count of 1 and its missing RenderType.
        m_Error = MakeShader("Shader \"T/MatError\" { SubShader { Pass { } } }");
        Shader::SetBuiltinShadersForTesting(m_Error, nullptr);
        m_Shader = MakeShader(kColorShader);
    }
    void TearDown() override
    {
        // Cached passes go while the materials and the device they refer to still exist.
        Material::ResetAllMaterialsCachedPasses();
        // The error shader stops being the default first, so that destroying
        // it frees its runtime shader.
        Shader::SetBuiltinShadersForTesting(nullptr, nullptr);
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    Shader* MakeShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        m_Made.push_back(shader);
        shader->SetScript(text);
        return shader;
    }
    Material* Make(Shader* shader)
    {
        // Without a shader the object is produced bare, so it also needs the Reset and the wake-up
        // that follow; a material from CreateMaterial is used here as it is returned.
        Material* material = shader != nullptr ? Material::CreateMaterial(*shader, 0) : ProduceObject<Material>();
        m_Made.push_back(material);
        if (shader == nullptr)
        {
            material->Reset();
            material->AwakeFromLoad(kAwakeCreatedFromCode);
        }
        return material;
    }

    RecordingGfxDevice m_Device;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Error = nullptr;
    Shader* m_Shader = nullptr;
    std::vector<Object*> m_Made;
    ScopedColorSpace m_ColorSpace;
};

TEST_F(MaterialTest, ColoursAreSavedAsEnteredAndLiveInTheActiveColourSpace)
{
    m_ColorSpace.Set(kLinearColorSpace);
    Material* material = Make(m_Shader);
    // The sRGB curve at 0.5 gives about 0.214.
    const float linearHalf = std::pow((0.5f + 0.055f) / 1.055f, 2.4f);

    material->SetColor(N("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), material->GetSavedProperties().m_Colors.at(N("_Color")));
    const Vector4f live = *material->GetProperties()->FindVector(N("_Color").index);
    EXPECT_NEAR(linearHalf, live.x, 1e-6f);
    // Alpha is not a colour channel here and stays 0.5 while red becomes 0.214.
    EXPECT_EQ(0.5f, live.w);
    EXPECT_NEAR(0.5f, material->GetColor(N("_Color")).r, 1e-4f);

    // Writing one component by index converts it even when it is alpha, unlike SetColor. GetColor
    // does not convert alpha back, so 0.5 goes in and 0.214 comes out of both calls.
    material->SetColorIndexed(N("_Color"), 3, 0.5f);
    EXPECT_NEAR(linearHalf, material->GetProperties()->FindVector(N("_Color").index)->w, 1e-6f);
    EXPECT_NEAR(linearHalf, material->GetColor(N("_Color")).a, 1e-6f);

    // Values outside 0 to 1 take other branches of the conversion. Above 1 it is a plain power, 2
    // ^ 2.2 or about 4.59, and below 0 the straight part of the curve, -0.5 / 12.92 or about
    // -0.039. On the way back 2.0 returns, but the negative value ends at 0.
    material->SetColor(N("_Color"), ColorRGBAf(2.0f, -0.5f, 0.0f, 1.0f));
    const Vector4f wide = *material->GetProperties()->FindVector(N("_Color").index);
    EXPECT_NEAR(std::pow(2.0f, 2.2f), wide.x, 1e-4f);
    EXPECT_NEAR(-0.5f / 12.92f, wide.y, 1e-7f);
    const ColorRGBAf back = material->GetColor(N("_Color"));
    EXPECT_NEAR(2.0f, back.r, 1e-4f);
    EXPECT_EQ(0.0f, back.g);

    // Vector properties are never converted.
    material->SetColor(N("_Vec"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), *material->GetProperties()->FindVector(N("_Vec").index));
    EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), material->GetColor(N("_Vec")));
}

TEST_F(MaterialTest, SettersWriteOnlySavedEntriesThatExistAndGettersHaveDefaults)
{
    Material* material = Make(m_Shader);
    EXPECT_EQ(0.25f, material->GetFloat(N("_Gloss")));
    material->SetFloat(N("_Gloss"), 0.75f);
    // The shader does not declare this name, so the saved sheet has no entry to write; the value
    // lives in the live sheet alone.
    material->SetFloat(N("_NotDeclared"), 3.0f);
    EXPECT_EQ(0.75f, material->GetSavedProperties().m_Floats.at(N("_Gloss")));
    EXPECT_EQ(0u, material->GetSavedProperties().m_Floats.count(N("_NotDeclared")));
    EXPECT_EQ(3.0f, material->GetFloat(N("_NotDeclared")));
    // Rebuilds the live sheet from the saved one: 3.0 is lost and reads as 0, while 0.75 was saved
    // and returns.
    material->ClearProperties();
    EXPECT_EQ(0.0f, material->GetFloat(N("_NotDeclared")));
    EXPECT_EQ(0.75f, material->GetFloat(N("_Gloss")));

    EXPECT_EQ(Vector2f(1, 1), material->GetTextureScale(N("_Nothing")));
    EXPECT_EQ(Vector2f(0, 0), material->GetTextureOffset(N("_Nothing")));
    // The default for a missing matrix is identity and not zeros, just as a missing texture scale
    // is (1, 1).
    const Matrix4x4f matrix = material->GetMatrix(N("_Nothing"));
    EXPECT_EQ(0, std::memcmp(Matrix4x4f::identity.GetPtr(), matrix.GetPtr(), sizeof(float) * 16));
    EXPECT_EQ(0.0f, material->GetFloat(N("_Nothing")));
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), material->GetColor(N("_Nothing")));
    // The shader's default of white is not reported as the material's own texture.
    EXPECT_EQ(nullptr, material->GetTexture(N("_MainTex")));

    material->SetTextureScale(N("_MainTex"), Vector2f(2, 3));
    // Scale and offset are addressed as one run of components in which index 2 is the x of the
    // offset, so the scale of (2, 3) stays as it was.
    material->SetTextureScaleAndOffsetIndexed(N("_MainTex"), 2, 0.5f);
    EXPECT_EQ(Vector2f(2, 3), material->GetTextureScale(N("_MainTex")));
    EXPECT_EQ(Vector2f(0.5f, 0), material->GetSavedProperties().m_TexEnvs.at(N("_MainTex")).m_Offset);
}

TEST_F(MaterialTest, KeywordTextIsRewrittenSortedOnlyWhenTheSetChanges)
{
    Material* source = Make(m_Shader);
    source->SetShaderKeywords(std::string("KW_A KW_B"));
    ASSERT_EQ("KW_A KW_B", source->GetShaderKeywords());
    // Enabling keywords here would produce sorted text, so unsorted text is made by editing the
    // record. Both strings are nine characters long, which keeps the stored length and everything
    // after it valid; the search leaves out the terminator.
    dynamic_array<UInt8> bytes = WriteObjectToBytes(*source);
    const char kStored[] = "KW_A KW_B";
    UInt8* text = std::search(bytes.begin(), bytes.end(), kStored, kStored + 9);
    ASSERT_NE(bytes.end(), text);
    std::memcpy(text, "KW_B KW_A", 9);

    Material* loaded = ProduceObject<Material>();
    m_Made.push_back(loaded);
    ReadObjectFromBytes(*loaded, bytes);
    loaded->AwakeFromLoad(kAwakeLoadedFromDisk);
    // Loading keeps the text as it was stored, order included.
    EXPECT_EQ("KW_B KW_A", loaded->GetShaderKeywords());
    // The same two keywords with extra spaces, and then one that is already on: the set does not
    // change, so the unsorted text stays.
    loaded->SetShaderKeywords(std::string("  KW_A   KW_B "));
    loaded->EnableKeyword("KW_A");
    EXPECT_EQ("KW_B KW_A", loaded->GetShaderKeywords());
    // A keyword that is really new changes the set, and the whole text is written again in sorted
    // order, not just extended at the end.
    loaded->EnableKeyword("KW_C");
    EXPECT_EQ("KW_A KW_B KW_C", loaded->GetShaderKeywords());
    loaded->DisableKeyword("KW_B");
    EXPECT_EQ("KW_A KW_C", loaded->GetShaderKeywords());

    // Merely asking about an unknown keyword registers it, so the count rises by one. The name
    // must not be used elsewhere in the test program, or it would be registered already and the
    // count would stand still.
    const int before = keywords::GetKeywordCount();
    EXPECT_FALSE(loaded->IsKeywordEnabled("KW_NEVER_SEEN_MAT"));
    EXPECT_EQ(before + 1, keywords::GetKeywordCount());
}

TEST_F(MaterialTest, QueueTagsAndPassesWithAndWithoutARuntimeShader)
{
    Material* material = Make(m_Shader);
    EXPECT_EQ(3000, material->GetActualRenderQueue());
    // Zero is a queue in its own right and overrides the shader's 3000; it does not mean that no
    // custom queue is set.
    material->SetCustomRenderQueue(0);
    EXPECT_EQ(0, material->GetActualRenderQueue());
    // Counts the passes of the first sub-shader, not the five of both.
    EXPECT_EQ(2, material->GetPassCount());
    EXPECT_EQ("Opaque", material->GetTag("RenderType", false, "none"));
    EXPECT_EQ(kMaterialGIDefault, static_cast<int>(material->GetGlobalIlluminationFlags()));

    // No shader: the default shader draws, hashes stay 0, no tag.
    Material* bare = Make(nullptr);
    EXPECT_EQ(m_Error, bare->GetShader());
    EXPECT_EQ(0u, bare->GetStateKeyHash());
    EXPECT_EQ(0u, bare->GetShadowCasterHash());
    EXPECT_EQ("none", bare->GetTag("RenderType", false, "none"));
    EXPECT_EQ(1, bare->GetPassCount());

    // Not even a default shader (a game folder without its error shader).
    Shader::SetBuiltinShadersForTesting(nullptr, nullptr);
    LogCapture messages;
    // With no shader to ask, the queue falls back to 2000, the tag lookup to -1 and the pass count
    // to 0, and SetPass returns null without touching a pass.
    EXPECT_EQ(2000, bare->GetActualRenderQueue());
    EXPECT_EQ(-1, bare->GetTag(0, false));
    EXPECT_EQ(0, bare->GetPassCount());
    EXPECT_EQ(nullptr, bare->SetPass(0, Kromel::GetSharedPassContext()));
}

TEST_F(MaterialTest, AnOwnersCopyIsNamedAfterTheSourceAndFoundAgain)
{
    Material* shared = Make(m_Shader);
    shared->SetName("Shared");
    shared->SetFloat(N("_Gloss"), 0.5f);
    shared->EnableKeyword("KW_COPY");
    Object* owner = Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered);
    m_Made.push_back(owner);
    // Copying outside play mode logs an error, so the world is set to playing for the first half,
    // where no error is expected.
    SetIsWorldPlaying(true);
    LogCapture messages;
    Material* copy = Material::GetInstantiatedMaterial(shared, *owner, false);
    m_Made.push_back(copy);
    EXPECT_NE(shared, copy);
    EXPECT_STREQ("Shared (Instance)", copy->GetName());
    EXPECT_EQ(0.5f, copy->GetFloat(N("_Gloss")));
    EXPECT_EQ("KW_COPY", copy->GetShaderKeywords());
    EXPECT_EQ(shared->GetStateKeyHash(), copy->GetStateKeyHash());
    // A material that is already this owner's copy is returned as it is. Without that, each
    // request would make a copy of the copy.
    EXPECT_EQ(copy, Material::GetInstantiatedMaterial(copy, *owner, false));
    EXPECT_EQ(0u, messages.Errors().size());

    // The same request in edit mode still returns a copy, but logs the message once.
    SetIsWorldPlaying(false);
    Material* editCopy = Material::GetInstantiatedMaterial(shared, *owner, false);
    m_Made.push_back(editCopy);
    EXPECT_EQ(1, messages.Count("Instantiating material due to calling renderer.material during edit mode."));
    SetIsWorldPlaying(true);
}

TEST_F(MaterialTest, SetShaderNullKeepsTheLiveSheetAndAShaderRebuildsIt)
{
    Material* material = Make(m_Shader);
    const Kromel::PropertySheet* sheet = material->GetProperties();
    material->SetShader(nullptr);
    // Compares addresses: taking the shader away clears the reference and leaves the live sheet in
    // place until another shader replaces it.
    EXPECT_EQ(sheet, material->GetProperties());
    EXPECT_EQ(0, material->GetShaderInstanceID());
    material->SetShader(m_Shader);
    EXPECT_NE(nullptr, material->GetProperties());
    EXPECT_EQ(m_Shader->GetInstanceID(), material->GetShaderInstanceID());
}

// One load wakes objects in its own order: a material may be woken while its
// shader still stands on the default one, and must take the shader's own
// properties (with its saved values) once the shader is parsed.
TEST_F(MaterialTest, AMaterialWokenBeforeItsShaderIsParsedTakesTheParsedProperties)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    m_Made.push_back(shader);
    // Stores the text without parsing it, which leaves the shader in the state it has in the
    // middle of a load.
    shader->SetScriptDontDirty(kColorShader);
    Material* material = ProduceObject<Material>();
    m_Made.push_back(material);
    material->Reset();
    material->SetShader(shader);
    // Written straight into the saved sheet, as a loaded record would do, so nothing reaches a
    // live sheet before the wake-up.
    material->GetSavedProperties().m_Colors[N("_Color")] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(nullptr, material->GetProperties());
    EXPECT_EQ(nullptr, material->GetProperties()->FindVector(N("_Color").index)); // the default shader's sheet

    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The test does not tell the material that the shader was parsed; asking for the properties is
    // enough to get a rebuilt sheet. The saved red then wins over the shader's default white.
    const Vector4f* color = material->GetProperties()->FindVector(N("_Color").index);
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(Vector4f(1.0f, 0.0f, 0.0f, 1.0f), *color);
    EXPECT_NE(nullptr, material->GetProperties()->FindTexEnv(N("_MainTex").index));
    // A shader parsed again (a script setting its text) and a pass applied
    // straight after it: the pass uses the rebuilt sheet.
    Material* second = ProduceObject<Material>();
    m_Made.push_back(second);
    second->Reset();
    Shader* plain = MakeShader("Shader \"T/MatPlain\" { SubShader { Pass { } } }");
    second->SetShader(plain);
    second->AwakeFromLoad(kDefaultAwakeFromLoad);
    const Kromel::PropertySheet* kept = second->GetProperties();
    // Guards against a rebuild on every request, which would also pass the checks above.
    EXPECT_EQ(kept, second->GetProperties()); // no parse since: the same sheet
    plain->SetScript("Shader \"T/MatPlain\" { Properties { _Gloss (\"g\", Float) = 0.75 } SubShader { Pass { } } }");
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    // The pass comes before any other request for the sheet, so SetPass itself has to cope with
    // the new parse. Recording is off, which makes it apply the pass directly.
    EXPECT_NE(nullptr, second->SetPass(0, context, 0, false));
    ASSERT_NE(nullptr, second->GetProperties()->FindFloat(N("_Gloss").index));
    EXPECT_EQ(0.75f, *second->GetProperties()->FindFloat(N("_Gloss").index));
}

TEST_F(MaterialTest, TheStoredFormReadsBackEqualThroughEveryReader)
{
    Material* written = Make(m_Shader);
    written->SetName("Stored");
    written->SetFloat(N("_Gloss"), 0.125f);
    written->SetColor(N("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    written->EnableKeyword("KW_STORED");
    written->SetCustomRenderQueue(2450);
    written->SetGlobalIlluminationFlags(kMaterialGIBakedEmissive);
    // Taken from the original and compared after each reader, it covers values the separate checks
    // do not name.
    const uint32_t crc = written->ComputeCRC();

    TypeTree tree;
    GenerateObjectTree(*written, tree);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*written);
    const dynamic_array<UInt8> swappedBytes = WriteObjectToBytes<true>(*written);
    // Reader 0 takes the bytes in native order, reader 1 the byte-swapped ones, and reader 2 goes
    // by the type tree, the way a record with a different layout would be read.
    for (int reader = 0; reader < 3; ++reader)
    {
        Material* read = ProduceObject<Material>();
        m_Made.push_back(read);
        // The reader returns how much it consumed, so a field that is skipped or read twice shows
        // here even if the values happen to agree.
        if (reader == 0)
            EXPECT_EQ(bytes.size(), ReadObjectFromBytes(*read, bytes));
        else if (reader == 1)
            ReadObjectFromBytes<true>(*read, swappedBytes);
        else
            SafeReadObjectFromBytes(*read, tree, bytes);
        read->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_STREQ("Stored", read->GetName()) << reader;
        // The same pointer is expected because the reference is stored as an instance ID, which
        // still names the live shader in this process.
        EXPECT_EQ(m_Shader, read->GetShader()) << reader;
        EXPECT_EQ("KW_STORED", read->GetShaderKeywords()) << reader;
        EXPECT_EQ(2450, read->GetCustomRenderQueue()) << reader;
        EXPECT_EQ(static_cast<uint32_t>(kMaterialGIBakedEmissive), read->GetGlobalIlluminationFlags()) << reader;
        EXPECT_EQ(0.125f, read->GetFloat(N("_Gloss"))) << reader;
        EXPECT_EQ(crc, read->ComputeCRC()) << reader;
    }
    std::string description;
    tree.Root().DebugPrint(description);
    EXPECT_NE(std::string::npos, description.find("m_SavedProperties"));
}

// The records under Data/ come from Tools/SerializedFileWriter/golden_writer.py
// (--materials), written byte by byte from the record's layout.
dynamic_array<UInt8> GoldenBytes(const char* name)
{
    // The path is built from the source tree, so the result does not depend on the directory the
    // tests are started from.
    const std::string text = ReadFileContent(SourceTreePath(std::string("Runtime/Shaders/Tests/Data/") + name));
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

TEST_F(MaterialTest, TheIndependentRecordsAreWhatTheWriterWritesAndEveryReaderReads)
{
    const dynamic_array<UInt8> little = GoldenBytes("golden_material_le.bin");
    const dynamic_array<UInt8> big = GoldenBytes("golden_material_be.bin");
    // An empty file would make the comparisons below meaningless, so the test stops here if the
    // record was not read.
    ASSERT_FALSE(little.empty());
    ASSERT_EQ(little.size(), big.size());

    // The golden material as the engine makes it (no shader).
    Material* source = Make(nullptr);
    source->SetName("GoldenMaterial");
    // Given in reverse order on purpose: the record and the readers are expected to hold the
    // sorted text, KW_GOLD_A before KW_GOLD_B.
    source->SetShaderKeywords(std::string("KW_GOLD_B KW_GOLD_A"));
    source->SetGlobalIlluminationFlags(kMaterialGIBakedEmissive);
    source->SetCustomRenderQueue(2450);
    OrvikPropertySheet::OrvikTexEnv texEnv;
    texEnv.m_Scale = Vector2f(2.0f, 3.0f);
    texEnv.m_Offset = Vector2f(0.5f, 0.25f);
    // The entries are put into the maps directly. The material has no shader that declares these
    // names, and the setters write saved values just where an entry exists.
    source->GetSavedProperties().m_TexEnvs[N("_MainTex")] = texEnv;
    source->GetSavedProperties().m_Floats[N("_Gloss")] = 0.75f;
    source->GetSavedProperties().m_Colors[N("_Color")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    const dynamic_array<UInt8> written = WriteObjectToBytes(*source);
    const dynamic_array<UInt8> writtenBig = WriteObjectToBytes<true>(*source);
    // The four-iterator form also compares the lengths, so extra bytes at the end of the written
    // record fail as well.
    EXPECT_TRUE(std::equal(little.begin(), little.end(), written.begin(), written.end()));
    EXPECT_TRUE(std::equal(big.begin(), big.end(), writtenBig.begin(), writtenBig.end()));

    TypeTree tree;
    GenerateObjectTree(*source, tree);
    for (int reader = 0; reader < 3; ++reader)
    {
        Material* read = ProduceObject<Material>();
        m_Made.push_back(read);
        if (reader == 0)
            EXPECT_EQ(little.size(), ReadObjectFromBytes(*read, little));
        else if (reader == 1)
            EXPECT_EQ(big.size(), ReadObjectFromBytes<true>(*read, big));
        else
            SafeReadObjectFromBytes(*read, tree, little);
        read->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_STREQ("GoldenMaterial", read->GetName()) << reader;
        EXPECT_EQ(0, read->GetShaderInstanceID()) << reader;
        EXPECT_EQ("KW_GOLD_A KW_GOLD_B", read->GetShaderKeywords()) << reader;
        EXPECT_TRUE(read->IsKeywordEnabled("KW_GOLD_B")) << reader;
        EXPECT_EQ(static_cast<uint32_t>(kMaterialGIBakedEmissive), read->GetGlobalIlluminationFlags()) << reader;
        EXPECT_EQ(2450, read->GetCustomRenderQueue()) << reader;
        const OrvikPropertySheet& saved = read->GetSavedProperties();
        ASSERT_EQ(1u, saved.m_TexEnvs.count(N("_MainTex"))) << reader;
        EXPECT_EQ(Vector2f(2.0f, 3.0f), saved.m_TexEnvs.at(N("_MainTex")).m_Scale) << reader;
        EXPECT_EQ(Vector2f(0.5f, 0.25f), saved.m_TexEnvs.at(N("_MainTex")).m_Offset) << reader;
        // The texture reference is stored as 0, so the scale and offset must survive without a
        // texture.
        EXPECT_EQ(0, saved.m_TexEnvs.at(N("_MainTex")).m_Texture.GetInstanceID()) << reader;
        EXPECT_EQ(0.75f, saved.m_Floats.at(N("_Gloss"))) << reader;
        EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), saved.m_Colors.at(N("_Color"))) << reader;
        EXPECT_EQ(source->ComputeCRC(), read->ComputeCRC()) << reader;
    }
}

TEST_F(MaterialTest, TheIndependentSheetWithRepeatedNamesKeepsEachFirstEntry)
{
    const dynamic_array<UInt8> bytes = GoldenBytes("golden_property_sheet_repeated_le.bin");
    ASSERT_FALSE(bytes.empty());
    OrvikPropertySheet sheet;
    // The size check matters here: repeated entries are dropped, but their bytes still have to be
    // consumed, or the following maps would be read from the wrong place.
    EXPECT_EQ(bytes.size(), ReadFromBytes(sheet, bytes));
    ASSERT_EQ(1u, sheet.m_TexEnvs.size());
    EXPECT_EQ(Vector2f(2.0f, 2.0f), sheet.m_TexEnvs.at(N("_MainTex")).m_Scale);
    // Two floats remain, _Gloss with its first value of 0.25 and _Other. A reader that let later
    // entries win would show a different _Gloss, and one that stopped at a repeat would miss
    // _Other.
    ASSERT_EQ(2u, sheet.m_Floats.size());
    EXPECT_EQ(0.25f, sheet.m_Floats.at(N("_Gloss")));
    EXPECT_EQ(1.5f, sheet.m_Floats.at(N("_Other")));
    ASSERT_EQ(1u, sheet.m_Colors.size());
    EXPECT_EQ(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), sheet.m_Colors.at(N("_Color")));
}

TEST_F(MaterialTest, TheCheckedInRecordsAreWhatTheScriptWrites)
{
    // A trial run that does nothing finds out whether the interpreter starts at all; a non-zero
    // status skips the test and does not fail it.
    if (std::system((std::string(GetTestPython()) + " -c pass > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3 is not available; the checked-in records are used as they are";
    const std::string folder = GetTestHome() + "/material-goldens";
    // The paths are in single quotes so that the shell keeps a folder name with spaces in one
    // piece.
    const std::string command = std::string(GetTestPython()) + " '" + SourceTreePath("Tools/SerializedFileWriter/golden_writer.py") +
                                "' --materials '" + folder + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    for (const char* name : {"golden_material_le.bin", "golden_material_be.bin", "golden_property_sheet_repeated_le.bin"})
    {
        const std::string regenerated = ReadFileContent(folder + "/" + name);
        // Checked on its own because two empty strings would compare equal below.
        EXPECT_FALSE(regenerated.empty()) << name;
        EXPECT_EQ(ReadFileContent(SourceTreePath(std::string("Runtime/Shaders/Tests/Data/") + name)), regenerated) << name;
    }
}

TEST_F(MaterialTest, AShaderReferenceToAnotherClassIsNoShader)
{
    Object* other = Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered);
    m_Made.push_back(other);
    Material* written = Make(m_Shader);
    dynamic_array<UInt8> bytes = WriteObjectToBytes(*written);
    const int shaderID = m_Shader->GetInstanceID();
    // Finds the reference by searching for the four bytes of the shader's instance ID in native
    // order, the order WriteObjectToBytes uses by default.
    UInt8* at =
        std::search(bytes.begin(), bytes.end(), reinterpret_cast<const UInt8*>(&shaderID), reinterpret_cast<const UInt8*>(&shaderID) + 4);
    ASSERT_NE(bytes.end(), at);
    const int otherID = other->GetInstanceID();
    // An ID of the same width replaces the old one, so the rest of the record stays where it was.
    // It names a live object, so this is a reference of the wrong class and not a missing one.
    std::memcpy(at, &otherID, 4);
    Material* read = ProduceObject<Material>();
    m_Made.push_back(read);
    ReadObjectFromBytes(*read, bytes);
    read->AwakeFromLoad(kAwakeLoadedFromDisk);
    // The reference is dropped and the material draws with the default shader, whose sub-shader
    // has no tags, hence -1.
    EXPECT_EQ(m_Error, read->GetShader());
    EXPECT_EQ(-1, read->GetTag(0, false));
}

TEST_F(MaterialTest, ATexturesUVScaleChangeAndDroppedSheetsMarkTheMaterialDirty)
{
    Material* material = Make(m_Shader);
    Texture2D* texture = ProduceObject<Texture2D>();
    m_Made.push_back(texture);
    material->SetTexture(N("_MainTex"), texture);
    EXPECT_EQ(texture, material->GetTexture(N("_MainTex")));
    // Setting the texture changed the material, so the flag is cleared first; otherwise the check
    // after SetUVScale would pass on the old change.
    material->InvalidateDisplayLists();
    ASSERT_FALSE(material->GetPropertiesDirty());
    // The call is made on the texture alone, so the texture has to reach the materials that use
    // it.
    texture->SetUVScale(2.0f, 2.0f);
    EXPECT_TRUE(material->GetPropertiesDirty());

    material->InvalidateDisplayLists();
    Material::ReleaseAllMaterialsPropertySheets();
    EXPECT_TRUE(material->GetPropertiesDirty());
    // The released sheet is built again on request, so callers do not get null after a release.
    EXPECT_NE(nullptr, material->GetProperties());
}

TEST_F(MaterialTest, PassIndicesOutsideTheShaderApplyNothingAndNeverGrowTheCache)
{
    Material* material = Make(m_Shader);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    struct Case
    {
        int pass, subShader;
        bool applies;
    };
    // The first case is the last valid pass of the second sub-shader. The others are one past the
    // passes of the first, one past the sub-shaders, a negative index and a huge one that would
    // make a large cache if it were used to size it.
    for (const Case& c : {Case{2, 1, true}, Case{2, 0, false}, Case{0, 2, false}, Case{-1, 0, false}, Case{100000, 0, false}})
    {
        // Made anew per case, like the cleared call list, so the counts of one case do not run
        // into the next.
        LogCapture messages;
        m_Device.ClearCalls();
        material->SetPass(c.pass, context, c.subShader, true);
        EXPECT_EQ(c.applies ? 0u : 1u, messages.Errors().size()) << c.pass << " " << c.subShader;
        EXPECT_EQ(c.applies ? 1 : 0, m_Device.CountCalls("AddSetPassStat")) << c.pass << " " << c.subShader;
    }
    ASSERT_EQ(2u, material->GetCachedSubShaders().size());
    // The sub-shader slot exists because index 1 was used, but it holds no passes: every request
    // for sub-shader 0 was out of range. Sub-shader 1 has three slots, enough for pass 2.
    EXPECT_EQ(0u, material->GetCachedSubShaders()[0].passes.size());
    EXPECT_EQ(3u, material->GetCachedSubShaders()[1].passes.size());
}

TEST_F(MaterialTest, TheMaterialsKeywordsAreAddedForOneCallOnly)
{
    Material* material = Make(m_Shader);
    material->EnableKeyword("KW_MAT_ONLY");
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    const ShaderKeywordSet before = context.keywords;
    material->SetPass(0, context, 0, true);
    material->SetPass(0, context, 0, false);
    material->SetPassWithShader(0, m_Error, context, 0);
    // Pass 7 does not exist, so this call leaves early; the keywords must be taken off again on
    // that way out too.
    material->SetPass(7, context, 0, true);
    EXPECT_TRUE(before == context.keywords);
    EXPECT_FALSE(context.keywords.IsEnabled(keywords::Create("KW_MAT_ONLY")));

    // Another shader: no set-pass counted, never recorded.
    m_Device.ClearCalls();
    material->SetPassWithShader(0, m_Error, context, 0);
    EXPECT_EQ(0, m_Device.CountCalls("AddSetPassStat"));
    // A device that cannot record: nothing is cached, the material joins no list.
    EXPECT_EQ(0u, Material::GetAllCachedMaterialsCount());
}

// The factory calls a plain function without arguments, so the device it makes is handed to the
// tests through this pointer. It is valid between the start of a ThreadedClientScope and its end.
RecordingGfxDevice* s_Real = nullptr;

GfxDevice* MakeRealDevice()
{
    s_Real = ORVIK_NEW(RecordingGfxDevice, kMemGfxDevice)();
    return s_Real;
}

// The threaded client with the name of every device call made on it noted,
// so that a replayed pass (nothing but its set-pass count) can be told from
// an applied one.
class CountingGfxDeviceClient : public GfxDeviceClient
{
public:
    using GfxDeviceClient::GfxDeviceClient;
    // Swapping under the lock empties the list as it is returned, so a call is reported once and
    // the next take starts from nothing.
    std::vector<const char*> TakeCalls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<const char*> calls;
        calls.swap(m_Calls);
        return calls;
    }

// The included list expands this once per device call into an override that notes the name and
// passes the same arguments on, so a call added to the list is noted without a change here. The
// name is turned into a string literal, which lives as long as the program, so keeping the bare
// pointers is enough.
#define GFX_CALL(base, client, send, id, ret, name, qual, ...)                                                                             \
    ret name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__)) qual override                                                                        \
    {                                                                                                                                      \
        Note(#name);                                                                                                                       \
        return GfxDeviceClient::name(GFXCALL_LIST(GFXCALL_NAME, __VA_ARGS__));                                                             \
    }
#include "Runtime/GfxDevice/GfxDeviceCalls.h"

private:
    // Const, with a mutable list and mutex, because some of the generated overrides are const
    // themselves.
    void Note(const char* name) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.push_back(name);
    }
    mutable std::mutex m_Mutex;
    mutable std::vector<const char*> m_Calls;
};

int Count(const std::vector<const char*>& calls, const char* name)
{
    // Compares the text and not the pointers, since equal literals need not share one address.
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [name](const char* call) { return std::strcmp(call, name) == 0; }));
}

// The calls of a pass application: those between the start and the end of
// its recording.
std::vector<const char*> AppliedWhileRecording(const std::vector<const char*>& calls)
{
    // For the calls A, BeginRecording, B, C, EndRecording, D the result is B and C. Without a
    // BeginRecording both searches stop at the end and the result is empty, which the caller has
    // to check.
    auto begin = std::find_if(calls.begin(), calls.end(), [](const char* call) { return std::strcmp(call, "BeginRecording") == 0; });
    auto end = std::find_if(begin, calls.end(), [](const char* call) { return std::strcmp(call, "EndRecording") == 0; });
    return begin == calls.end() ? std::vector<const char*>() : std::vector<const char*>(begin + 1, end);
}

// A replay: one set-pass counted, nothing of the pass application (program
// variants, state blocks, values) done again on the client.
void ExpectReplayOf(const std::vector<const char*>& recording, const std::vector<const char*>& replay)
{
    // The set-pass count must be made outside the recorded span: a replay has to show it once,
    // while the loop below wants nothing from that span repeated.
    EXPECT_EQ(1, Count(replay, "AddSetPassStat"));
    EXPECT_EQ(0, Count(replay, "BeginRecording"));
    const std::vector<const char*> applied = AppliedWhileRecording(recording);
    // Without this the loop would pass for a recording that was never made.
    ASSERT_FALSE(applied.empty());
    for (const char* call : applied)
        EXPECT_EQ(0, Count(replay, call)) << call;
}

// The threaded client with its render thread in front of a recording
// device, installed as the device for the scope.
struct ThreadedClientScope
{
    ThreadedClientScope()
    {
        // The mode is set before the client starts, and the client becomes the current device
        // last, when its render thread is running.
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        client = factory.Start(ORVIK_NEW(CountingGfxDeviceClient, kMemGfxDevice)(true));
        EXPECT_TRUE(factory.Started());
        SetGfxDevice(client);
    }
    ~ThreadedClientScope()
    {
        // The recorded lists are released while the client still exists, and the wait lets the
        // render thread finish before the factory deletes both devices. After that s_Real would
        // dangle, so it is cleared.
        Material::ResetAllMaterialsCachedPasses();
        client->FinishRendering();
        factory.Delete();
        s_Real = nullptr;
    }
    // The device calls one operation made on the client (returned) and,
    // once the render thread has run them, on the real device.
    template <class F> std::vector<const char*> CallsOf(F&& operation, std::vector<const char*>* realCalls = nullptr)
    {
        // Waits for earlier work before clearing both lists; a command still on its way would
        // otherwise be counted for this operation on the real device.
        client->FinishRendering();
        s_Real->ClearCalls();
        client->TakeCalls();
        operation();
        // Taken before the second wait, so the result holds what the operation did on the client
        // and nothing of the waiting.
        std::vector<const char*> calls = client->TakeCalls();
        client->FinishRendering();
        // Read after the wait, when the render thread has run the commands; before it the list
        // could be incomplete.
        if (realCalls != nullptr)
            *realCalls = s_Real->GetCalls();
        return calls;
    }
    // Declared before client and initialised with the function, so it is ready when the
    // constructor's body starts it.
    FactoryClientScope factory{MakeRealDevice};
    CountingGfxDeviceClient* client = nullptr;
};

TEST_F(MaterialTest, RecordedPassesReplayWhileKeywordsAndFogMatch)
{
    ThreadedClientScope scope;
    Shader* shader = MakeShader("Shader \"T/MatRec\" { Properties { _Gloss (\"g\", Float) = 0.5 } "
                                "SubShader { Pass { Color (1,0,0,1) } Pass { Color (0,1,0,1) } } "
                                "SubShader { Pass { } Pass { } Pass { } } }");
    Shader* other = MakeShader("Shader \"T/MatOther\" { SubShader { Pass { } } }");
    Material* material = Make(shader);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    const ShaderKeywordSet keywordsBefore = context.keywords;

    // SetPass returns the channels for the draw; a replay has to return the same ones, though it
    // does not apply the pass again.
    const ChannelAssigns* first = material->SetPass(0, context, 0, true);
    ASSERT_EQ(1u, material->GetCachedSubShaders().size());
    GfxDisplayList* recorded = material->GetCachedSubShaders()[0].passes[0].displayList;
    ASSERT_NE(nullptr, recorded);
    // A material joins the list of cached ones when it gets its first recording, so the count is 1
    // and not 0 as on a device that cannot record.
    EXPECT_EQ(1u, Material::GetAllCachedMaterialsCount());
    // Kept alive here, so that a new recording cannot reuse its address.
    recorded->AddRef();

    EXPECT_EQ(first, material->SetPass(0, context, 0, true));
    EXPECT_EQ(recorded, material->GetCachedSubShaders()[0].passes[0].displayList);

    // With recording off the entry is neither used nor released.
    EXPECT_EQ(first, material->SetPass(0, context, 0, false));
    EXPECT_EQ(recorded, material->GetCachedSubShaders()[0].passes[0].displayList);

    // A property change records again.
    material->SetFloat(N("_Gloss"), 0.75f);
    material->SetPass(0, context, 0, true);
    GfxDisplayList* again = material->GetCachedSubShaders()[0].passes[0].displayList;
    EXPECT_NE(nullptr, again);
    EXPECT_NE(recorded, again);
    recorded->Release();

    // A fog-mode change records a normal pass again.
    again->AddRef();
    const FogMode fog = Kromel::g_GlobalFogMode;
    // Picks a mode that differs from the present one whichever that is: linear becomes
    // exponential, and everything else becomes linear.
    Kromel::g_GlobalFogMode = fog == kFogLinear ? kFogExp : kFogLinear;
    material->SetPass(0, context, 0, true);
    EXPECT_NE(again, material->GetCachedSubShaders()[0].passes[0].displayList);
    Kromel::g_GlobalFogMode = fog;
    again->Release();

    // A pass of another sub-shader grows the cache to it.
    material->SetPass(2, context, 1, true);
    ASSERT_EQ(2u, material->GetCachedSubShaders().size());
    EXPECT_EQ(3u, material->GetCachedSubShaders()[1].passes.size());
    EXPECT_NE(nullptr, material->GetCachedSubShaders()[1].passes[2].displayList);
    EXPECT_EQ(nullptr, material->GetCachedSubShaders()[1].passes[0].displayList);

    // Another shader: never recorded.
    const size_t cachedBefore = material->GetCachedSubShaders()[0].passes.size();
    material->SetPassWithShader(0, other, context, 0);
    EXPECT_EQ(cachedBefore, material->GetCachedSubShaders()[0].passes.size());
    EXPECT_TRUE(keywordsBefore == context.keywords);

    Material::ResetAllMaterialsCachedPasses();
    EXPECT_EQ(0u, Material::GetAllCachedMaterialsCount());
    // The reset releases the lists but keeps the slots, so indexing them afterwards is still
    // valid.
    EXPECT_EQ(nullptr, material->GetCachedSubShaders()[0].passes[0].displayList);
    // What the client made (the passes' combiners) goes back to the client.
    for (Object* made : {static_cast<Object*>(material), static_cast<Object*>(other), static_cast<Object*>(shader)})
    {
        m_Made.erase(std::find(m_Made.begin(), m_Made.end(), made));
        DestroySingleObject(made);
    }
    scope.client->FinishRendering();
}

TEST_F(MaterialTest, AReplayIsOneListCallRepeatingTheRecordedDeviceWork)
{
    // The capabilities are global, so a copy is kept and put back at the end of the test.
    const GraphicsCaps caps = gGraphicsCaps;
    gGraphicsCaps.hasRenderToTexture = true;
    ThreadedClientScope scope;
    scope.client->SetViewport(RectT<int>(0, 0, 16, 16));
    // Three kinds of pass in one sub-shader, each with its own rule: pass 0 is recorded and
    // depends on fog, the shadow caster is recorded in a slot of its own, and pass 2 is a grab
    // pass.
    Shader* shader = MakeShader("Shader \"T/MatReplay\" { SubShader { Pass { Color (1,0,0,1) } "
                                "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Color (0,0,1,1) } GrabPass { } } }");
    Material* material = Make(shader);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    const ChannelAssigns* channels = nullptr;

    std::vector<const char*> recordedReal;
    const std::vector<const char*> recording = scope.CallsOf([&] { channels = material->SetPass(0, context, 0, true); }, &recordedReal);
    EXPECT_EQ(1, Count(recording, "BeginRecording"));
    EXPECT_EQ(1, Count(recording, "EndRecording"));
    ASSERT_NE(nullptr, material->GetCachedSubShaders()[0].passes[0].displayList);
    // An empty list on the real device would make the comparison with the replay trivially true.
    ASSERT_FALSE(recordedReal.empty());

    // The replay repeats nothing of the application on the client; the
    // render thread does the device work of the recording once more.
    std::vector<const char*> replayedReal;
    const ChannelAssigns* replayed = nullptr;
    ExpectReplayOf(recording, scope.CallsOf([&] { replayed = material->SetPass(0, context, 0, true); }, &replayedReal));
    EXPECT_EQ(channels, replayed);
    // The sizes are checked first, so the loop can index both lists, and names are then compared
    // in order: the replay must do the same device work in the same sequence.
    ASSERT_EQ(recordedReal.size(), replayedReal.size());
    for (size_t i = 0; i < recordedReal.size(); ++i)
        EXPECT_STREQ(recordedReal[i], replayedReal[i]) << i;

    // A grab pass is applied on every call and never recorded.
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<const char*> grab = scope.CallsOf([&] { material->SetPass(2, context, 0, true); });
        EXPECT_EQ(0, Count(grab, "BeginRecording")) << i;
        EXPECT_EQ(1, Count(grab, "AddSetPassStat")) << i;
        // More than the set-pass count alone has to arrive on both rounds, which shows that the
        // pass was applied and not just counted.
        EXPECT_LT(1u, grab.size()) << i;
        ASSERT_EQ(3u, material->GetCachedSubShaders()[0].passes.size());
        // The slot is made, since the index is valid, but it stays without a list.
        EXPECT_EQ(nullptr, material->GetCachedSubShaders()[0].passes[2].displayList) << i;
        // Clears what the grab left for the frame, so the second round starts from the same state
        // as the first.
        Kromel::Pass::ClearGrabPassFrameState();
    }

    // The shadow-caster pass is replayed after a fog-mode change; a normal
    // pass is recorded again.
    const std::vector<const char*> shadowRecording = scope.CallsOf([&] { material->SetShadowCasterPass(0, context); });
    GfxDisplayList* shadow = material->GetCachedSubShaders()[0].shadowCaster.displayList;
    ASSERT_NE(nullptr, shadow);
    const FogMode fog = Kromel::g_GlobalFogMode;
    Kromel::g_GlobalFogMode = fog == kFogLinear ? kFogExp : kFogLinear;
    // The fog mode is changed while this runs, and the replay is still expected: the shadow
    // caster's list is not tied to fog.
    ExpectReplayOf(shadowRecording, scope.CallsOf([&] { material->SetShadowCasterPass(0, context); }));
    EXPECT_EQ(shadow, material->GetCachedSubShaders()[0].shadowCaster.displayList);
    // The counterpart under the same changed fog: pass 0 has a list from before, and it must be
    // recorded anew.
    EXPECT_EQ(1, Count(scope.CallsOf([&] { material->SetPass(0, context, 0, true); }), "BeginRecording"));
    Kromel::g_GlobalFogMode = fog;

    // Another shader's pass: applied, never recorded, no set-pass counted.
    Shader* other = MakeShader("Shader \"T/MatReplayOther\" { SubShader { Pass { Color (0,1,0,1) } } }");
    const std::vector<const char*> replacement = scope.CallsOf([&] { material->SetPassWithShader(0, other, context, 0); });
    EXPECT_EQ(0, Count(replacement, "BeginRecording"));
    EXPECT_EQ(0, Count(replacement, "AddSetPassStat"));
    // Guards the two zero counts above, which would also hold if the call had done nothing.
    EXPECT_LT(0u, replacement.size());

    Material::ResetAllMaterialsCachedPasses();
    for (Object* made : {static_cast<Object*>(material), static_cast<Object*>(other), static_cast<Object*>(shader)})
    {
        m_Made.erase(std::find(m_Made.begin(), m_Made.end(), made));
        DestroySingleObject(made);
    }
    // Done while the client is still installed, and followed by a wait, so that what is freed here
    // reaches the render thread before the scope shuts it down.
    Kromel::DestroyGrabPassPool();
    scope.client->FinishRendering();
    gGraphicsCaps = caps;
}
} // namespace
