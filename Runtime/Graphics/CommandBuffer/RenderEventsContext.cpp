/*
 * Keeps a list of command buffers per camera event and runs or cleans up their contents. Each list
 * entry owns one reference, taken on adding and released on removal. Event numbers are checked
 * before they index m_Lists.
 */
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"

#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

// The cast turns negative events into huge numbers, so one comparison covers both ends: -1 becomes
// 4294967295.
bool RenderEventsContext::CheckArguments(int type, const RenderingCommandBuffer* buffer, const char* operation)
{
    if (static_cast<unsigned>(type) >= kRenderEventCount)
    {
        ErrorString(Format("%s: camera event %d is not between 0 and %d", operation, type, kRenderEventCount - 1));
        return false;
    }
    if (buffer == nullptr)
    {
        ErrorString(Format("%s: the command buffer is null", operation));
        return false;
    }
    return true;
}

// The same buffer may be added more than once; each entry takes its own reference and runs
// separately.
bool RenderEventsContext::AddCommandBuffer(int type, RenderingCommandBuffer* buffer)
{
    if (!CheckArguments(type, buffer, "AddCommandBuffer"))
        return false;
    buffer->AddRef();
    m_Lists[type].push_back(buffer);
    return true;
}

// Drops every occurrence while keeping the order of the rest: removing A from A, B, A leaves B and
// releases A twice. Succeeds even if the buffer was not in the list.
bool RenderEventsContext::RemoveCommandBuffer(int type, RenderingCommandBuffer* buffer)
{
    if (!CheckArguments(type, buffer, "RemoveCommandBuffer"))
        return false;
    CommandBufferList& list = m_Lists[type];
    size_t kept = 0;
    int removed = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == buffer)
            ++removed;
        else
            list[kept++] = list[i];
    }
    list.resize_uninitialized(kept);
    // Released after the list is consistent: the last release deletes the buffer.
    for (int i = 0; i < removed; ++i)
        buffer->Release();
    return true;
}

void RenderEventsContext::RemoveCommandBuffers(int type)
{
    if (static_cast<unsigned>(type) >= kRenderEventCount)
    {
        ErrorString(Format("RemoveCommandBuffers: camera event %d is not between 0 and %d", type, kRenderEventCount - 1));
        return;
    }
    // Swapping first empties the member list, so it holds no pointer to a buffer that a release
    // below deletes.
    CommandBufferList list(kMemDynamicArray);
    list.swap(m_Lists[type]);
    for (RenderingCommandBuffer* buffer : list)
        buffer->Release();
}

void RenderEventsContext::RemoveAllCommandBuffers()
{
    for (int type = 0; type < kRenderEventCount; ++type)
        RemoveCommandBuffers(type);
}

const RenderEventsContext::CommandBufferList& RenderEventsContext::GetCommandBuffers(int type) const
{
    // Static, so the returned reference stays valid for an event out of range.
    static const CommandBufferList s_Empty;
    return static_cast<unsigned>(type) < kRenderEventCount ? m_Lists[type] : s_Empty;
}

size_t RenderEventsContext::GetCommandBufferCount() const
{
    size_t count = 0;
    for (const CommandBufferList& list : m_Lists)
        count += list.size();
    return count;
}

// Runs the buffers in the order they were added.
void RenderEventsContext::ExecuteList(const CommandBufferList& list, Kromel::ShaderPassContext& context)
{
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->ExecuteCommandBuffer(context);
}

void RenderEventsContext::ReleaseTempRTs()
{
    for (CommandBufferList& list : m_Lists)
        for (RenderingCommandBuffer* buffer : list)
            buffer->ReleaseTempRTs();
}
