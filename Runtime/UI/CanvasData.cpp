/*
 * Keeps handles and a canvas's lists linked in both directions. A handle stores its indexes, and
 * the list stores the handle. Adding and removing set both dirty flags, while clearing and
 * destroying leave them as they are.
 */
#include "Runtime/UI/CanvasData.h"

namespace UI
{
void AddCanvasRendererToCanvas(CanvasHandle* handle, CanvasData& data)
{
    handle->slot = static_cast<int32_t>(data.handles.size());
    handle->instructionIndex = static_cast<int32_t>(data.instructions.size());
    handle->data = &data;
    data.instructions.push_back(UIInstruction());
    data.handles.push_back(handle);
    data.dirty = true;
    data.orderDirty = true;
}

void RemoveCanvasRendererFromCanvas(CanvasHandle* handle, CanvasData& data)
{
    if (handle->data != nullptr)
    {
        // The slot is nulled, not erased, so indexes held by other handles stay valid: removing
        // slot 1 of 3 leaves slot 2 correct.
        if (handle->data == &data && handle->slot >= 0 && static_cast<size_t>(handle->slot) < data.handles.size())
            data.handles[handle->slot] = nullptr;
        handle->Detach();
    }
    data.dirty = true;
    data.orderDirty = true;
}

namespace
{
void DetachAll(CanvasData& data)
{
    for (CanvasHandle* handle : data.handles)
        if (handle != nullptr && handle->data == &data)
            handle->Detach();
}
} // namespace

void ClearCanvasData(CanvasData& data)
{
    DetachAll(data);
    data.handles.resize_uninitialized(0);
    data.instructions.resize_uninitialized(0);
}

void DestroyCanvasData(CanvasData& data)
{
    DetachAll(data);
    data.handles.clear_dealloc();
    data.instructions.clear_dealloc();
}
} // namespace UI
