/*
 * Checks how RenderEventsContext keeps a list of command buffers per event number, runs the list
 * of one event, and holds a reference for each entry. The test that executes buffers swaps in a
 * recording device and counts its calls; the others look at counts, lists and errors. A buffer
 * starts with its creator's reference, so each test first takes its buffers out of the context and
 * then releases its own reference.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
struct DeviceScope
{
    // The current device is read in the initialiser, before the body replaces it.
    DeviceScope() : saved(GetUncheckedGfxDevice()) { SetGfxDevice(&device); }
    // Runs before the device member is destroyed, so the global pointer does not outlive the
    // device it points to.
    ~DeviceScope() { SetGfxDevice(saved); }
    RecordingGfxDevice device;
    GfxDevice* saved;
};

// Returns a buffer holding one clear command. The caller owns the first reference and must Release
// it.
RenderingCommandBuffer* MakeClearBuffer()
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    buffer->AddClearRenderTarget(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    return buffer;
}
} // namespace

TEST(RenderEventsContext, BufferAddedTwiceRunsTwiceAndOneRemovalTakesBoth)
{
    DeviceScope scope;
    RenderEventsContext events;
    RenderingCommandBuffer* buffer = MakeClearBuffer();
    ASSERT_TRUE(events.AddCommandBuffer(10, buffer));
    ASSERT_TRUE(events.AddCommandBuffer(10, buffer));
    // One reference from the creator plus one per entry: 1 + 2 = 3.
    EXPECT_EQ(3, buffer->GetRefCount());

    Kromel::ShaderPassContext context;
    events.ExecuteCommandBuffers(static_cast<RenderEventType>(10), context);
    EXPECT_EQ(2, scope.device.CountCalls("Clear"));
    // Other events run nothing.
    events.ExecuteCommandBuffers(static_cast<RenderEventType>(11), context);
    EXPECT_EQ(2, scope.device.CountCalls("Clear"));

    ASSERT_TRUE(events.RemoveCommandBuffer(10, buffer));
    EXPECT_EQ(0u, events.GetCommandBufferCount());
    // Both entries gave up their reference: 3 - 2 = 1.
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->Release();
}

TEST(RenderEventsContext, RemovalKeepsOrderOfOthers)
{
    RenderEventsContext events;
    RenderingCommandBuffer* a = new RenderingCommandBuffer();
    RenderingCommandBuffer* b = new RenderingCommandBuffer();
    RenderingCommandBuffer* c = new RenderingCommandBuffer();
    // The list becomes a, b, c, b, so the removal has to close a gap in the middle and one at the
    // end.
    for (RenderingCommandBuffer* buffer : {a, b, c, b})
        events.AddCommandBuffer(4, buffer);
    events.RemoveCommandBuffer(4, b);
    const RenderEventsContext::CommandBufferList& list = events.GetCommandBuffers(4);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(a, list[0]);
    EXPECT_EQ(c, list[1]);
    // Removing a buffer that is not there changes nothing.
    events.RemoveCommandBuffer(4, b);
    EXPECT_EQ(2u, events.GetCommandBuffers(4).size());
    events.RemoveAllCommandBuffers();
    for (RenderingCommandBuffer* buffer : {a, b, c})
    {
        EXPECT_EQ(1, buffer->GetRefCount());
        buffer->Release();
    }
}

TEST(RenderEventsContext, CountsEveryListAndRemoveAllKeepsScriptReference)
{
    RenderEventsContext events;
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    events.AddCommandBuffer(0, buffer);
    // The same buffer at two events counts once for each event.
    events.AddCommandBuffer(20, buffer);
    EXPECT_EQ(2u, events.GetCommandBufferCount());
    events.RemoveAllCommandBuffers();
    EXPECT_EQ(0u, events.GetCommandBufferCount());
    // The creator's reference is still there: the buffer is alive and usable.
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->SetName("still here");
    EXPECT_EQ("still here", buffer->GetName());
    buffer->Release();
}

// Scripts hand event numbers and buffers through unchecked: bad ones are
// refused with an error and change nothing.
TEST(RenderEventsContext, RefusesEventOutOfRangeAndNullBuffer)
{
    RenderEventsContext events;
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    events.AddCommandBuffer(3, buffer);
    // Events 0 and 20 are accepted in the test above, so -1 and 21 lie just past either end. The
    // last case has a good event and a null buffer.
    struct Case
    {
        int type;
        bool null;
    } cases[] = {{-1, false}, {21, false}, {1000000, false}, {3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        RenderingCommandBuffer* arg = c.null ? nullptr : buffer;
        // A new capture for each case sees two errors: one from the add, one from the remove.
        LogCapture log;
        EXPECT_FALSE(events.AddCommandBuffer(c.type, arg));
        EXPECT_FALSE(events.RemoveCommandBuffer(c.type, arg));
        EXPECT_EQ(2u, log.Lines(LogType_Error).size());
        EXPECT_EQ(1u, events.GetCommandBufferCount());
        EXPECT_EQ(2, buffer->GetRefCount());
    }
    events.RemoveAllCommandBuffers();
    buffer->Release();
}
