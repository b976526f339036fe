// Shared fixture of the game-object creation and search tests: a component
// class that records its wake modes and resets, error capture, and clean-up
// of every game object a test made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Testing/LogCapture.h"

enum
{
    kCreationProbeClassID = 31,
};

class CreationProbe : public Orvik::Component
{
public:
    CreationProbe(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kCreationProbeClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override { calls.push_back("awake " + std::to_string(mode)); }
    void Reset() override { calls.push_back("reset"); }
    void SmartReset() override { calls.push_back("smartreset"); }

    std::vector<std::string> calls;
};

class GOCreationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Destroyed with the test.
    Orvik::GameObject& Track(Orvik::GameObject& go);
    // An active game object with a transform, optionally tagged and parented.
    Orvik::GameObject& Make(const char* name, UInt32 tag = 0, Orvik::GameObject* parent = nullptr);
    // Error lines logged since the test began (or the log was cleared) that contain the text.
    int ErrorCount(const std::string& text) const;

    std::vector<int> m_GameObjects;
    std::unique_ptr<LogCapture> m_Log;
};
