// Fixtures of the C# probes: skipped when the managed runtime did not load,
// and, for probes that make textures, meshes or renders, run on the shared GL
// device with the test's devices put back and the device's state cache dropped
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Mono/MonoManager.h"
#include "Testing/GLTestSupport.h"

class ManagedRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
    }
};

template <class Base> class WithSharedGLDevice : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        m_Keep = std::make_unique<KeepGfxDevices>();
        if (SharedTestGLDevice() == nullptr)
            GTEST_SKIP() << "no GL device";
    }
    void TearDown() override
    {
        if (m_Keep != nullptr && SharedTestGLDevice() != nullptr)
            UseSharedTestGLDevice().InvalidateState();
        m_Keep.reset();
        Base::TearDown();
    }

    std::unique_ptr<KeepGfxDevices> m_Keep;
};

using ScriptingGLTest = WithSharedGLDevice<ManagedRuntimeTest>;
