// The graphics settings: defaults, their stored form and reading it back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
class GraphicsSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClassesOnce(
            []
            {
                RegisterObjectModelClasses();
                RegisterClass_GraphicsSettings();
            });
        m_Settings = ProduceObject<GraphicsSettings>();
    }
    void TearDown() override { DestroySingleObject(m_Settings); }

    static GraphicsSettings::ShaderReference Shader(int instanceID)
    {
        GraphicsSettings::ShaderReference reference;
        reference.reference.SetInstanceID(instanceID);
        return reference;
    }

    GraphicsSettings* m_Settings = nullptr;
};

TEST_F(GraphicsSettingsTest, ReferencesAreStoredUnderTheirClassNamesWithTheModeFirst)
{
    const std::string tree = [this]
    {
        TypeTree stored;
        GenerateObjectTree(*m_Settings, stored);
        std::string text;
        stored.Root().DebugPrint(text);
        return text;
    }();
    EXPECT_NE(std::string::npos, tree.find("GraphicsSettings")) << tree;
    const size_t deferred = tree.find("m_Deferred");
    const size_t mode = tree.find("m_Mode", deferred);
    const size_t shader = tree.find("m_Shader", deferred);
    ASSERT_NE(std::string::npos, shader) << tree;
    EXPECT_LT(mode, shader);
    EXPECT_NE(std::string::npos, tree.find("PPtr<Shader>", shader));
    EXPECT_NE(std::string::npos, tree.find("PPtr<ShaderVariantCollection>")) << tree;
    EXPECT_EQ(std::string::npos, tree.find("PPtr<Object>")) << tree;
}

TEST_F(GraphicsSettingsTest, FieldsRoundTripInBothByteOrders)
{
    m_Settings->m_Deferred.m_Shader.SetInstanceID(12);
    m_Settings->m_Deferred.m_Mode = 2;
    m_Settings->m_LegacyDeferred.m_Shader.SetInstanceID(-40);
    m_Settings->m_AlwaysIncludedShaders = {Shader(7), Shader(0), Shader(9)};
    GraphicsSettings::ShaderVariantCollectionReference collection;
    collection.reference.SetInstanceID(33);
    m_Settings->m_PreloadedShaders.push_back(collection);

    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*m_Settings);
    // Two shader slots (4 + 4 + 8 bytes each), two counts, four references.
    EXPECT_EQ(2u * 16 + 2 * 4 + 4 * 12, bytes.size());
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(*m_Settings);
    for (int pass = 0; pass < 2; ++pass)
    {
        GraphicsSettings* read = ProduceObject<GraphicsSettings>();
        const size_t end = pass == 0 ? ReadObjectFromBytes(*read, bytes) : ReadObjectFromBytes<true>(*read, swapped);
        EXPECT_EQ(bytes.size(), end);
        EXPECT_EQ(12, read->m_Deferred.m_Shader.GetInstanceID());
        EXPECT_EQ(2, read->m_Deferred.m_Mode);
        EXPECT_EQ(-40, read->m_LegacyDeferred.m_Shader.GetInstanceID());
        EXPECT_EQ(1, read->m_LegacyDeferred.m_Mode);
        ASSERT_EQ(3u, read->m_AlwaysIncludedShaders.size());
        EXPECT_EQ(9, read->m_AlwaysIncludedShaders[2].reference.GetInstanceID());
        ASSERT_EQ(1u, read->m_PreloadedShaders.size());
        EXPECT_EQ(33, read->m_PreloadedShaders[0].reference.GetInstanceID());
        DestroySingleObject(read);
    }

    m_Settings->SmartReset();
    EXPECT_EQ(0, m_Settings->m_Deferred.m_Shader.GetInstanceID());
    EXPECT_EQ(1, m_Settings->m_Deferred.m_Mode);
    EXPECT_TRUE(m_Settings->m_AlwaysIncludedShaders.empty());
    EXPECT_TRUE(m_Settings->m_PreloadedShaders.empty());
}

TEST_F(GraphicsSettingsTest, ACountPastTheDataReadsAsAnEmptyList)
{
    m_Settings->m_AlwaysIncludedShaders = {Shader(1), Shader(2)};
    dynamic_array<UInt8> bytes = WriteObjectToBytes(*m_Settings);
    // The first list's count sits after the two shader slots.
    const SInt32 huge = 0x7FFFFFFF;
    std::memcpy(bytes.data() + 32, &huge, sizeof(huge));
    GraphicsSettings* read = ProduceObject<GraphicsSettings>();
    LogCapture log;
    ReadObjectFromBytes(*read, bytes);
    EXPECT_TRUE(read->m_AlwaysIncludedShaders.empty());
    EXPECT_FALSE(log.Errors().empty());
    DestroySingleObject(read);
}

// A partial layout: only the deferred slot, with its mode.
struct PartialBuiltinShaderSettings
{
    SInt32 m_Mode = 3;
    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Mode, "m_Mode"); }
};
struct PartialGraphicsSettings
{
    PartialBuiltinShaderSettings m_Deferred;
    static const char* GetTypeString() { return "GraphicsSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Deferred, "m_Deferred");
    }
};

TEST_F(GraphicsSettingsTest, APartialLayoutKeepsTheDefaultsOfWhatItLacks)
{
    m_Settings->m_AlwaysIncludedShaders = {Shader(5)};
    PartialGraphicsSettings partial;
    TypeTree tree;
    GenerateTree(partial, tree);
    const dynamic_array<UInt8> bytes = WriteToBytes(partial);
    SafeReadObjectFromBytes(*m_Settings, tree, bytes);
    EXPECT_EQ(3, m_Settings->m_Deferred.m_Mode);
    EXPECT_EQ(0, m_Settings->m_Deferred.m_Shader.GetInstanceID());
    EXPECT_EQ(1, m_Settings->m_LegacyDeferred.m_Mode);
    ASSERT_EQ(1u, m_Settings->m_AlwaysIncludedShaders.size());
}

TEST_F(GraphicsSettingsTest, TheManagerIsReachedThroughItsSlot)
{
    EXPECT_EQ(nullptr, GetGraphicsSettingsPtr());
    SetManagerPtrInContext(ManagerContext::kGraphicsSettings, m_Settings);
    EXPECT_EQ(m_Settings, GetGraphicsSettingsPtr());
    EXPECT_EQ(m_Settings, &GetGraphicsSettings());
    EXPECT_STREQ("GraphicsSettings", m_Settings->GetName());
    SetManagerPtrInContext(ManagerContext::kGraphicsSettings, nullptr);
}
} // namespace
