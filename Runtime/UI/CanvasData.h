// A canvas's instruction storage and a renderer's link into it.
#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/UI/UIInstruction.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace UI
{
struct CanvasData;

struct CanvasHandle
{
    CanvasData* data = nullptr;
    int32_t instructionIndex = -1;
    int32_t slot = -1;
    int32_t absoluteDepth = -1;

    bool IsAttached() const { return data != nullptr; }
    void Detach()
    {
        data = nullptr;
        instructionIndex = -1;
        slot = -1;
        absoluteDepth = -1;
    }
};

struct CanvasData
{
    CanvasData() : handles(kMemRenderer), instructions(kMemRenderer) { canvasMatrix.SetIdentity(); }
    CanvasData(const CanvasData&) = delete;
    CanvasData& operator=(const CanvasData&) = delete;

    Matrix4x4f canvasMatrix;
    dynamic_array<CanvasHandle*> handles;
    dynamic_array<UIInstruction> instructions;
    bool dirty = false;
    bool orderDirty = false;
};

// Appends a fresh instruction for the handle and attaches it.
void AddCanvasRendererToCanvas(CanvasHandle* handle, CanvasData& data);
// Detaches the handle (its instruction stays until the next rebuild).
void RemoveCanvasRendererFromCanvas(CanvasHandle* handle, CanvasData& data);
// Detaches every handle and empties both lists, keeping their memory.
void ClearCanvasData(CanvasData& data);
// The same, then frees both lists.
void DestroyCanvasData(CanvasData& data);
} // namespace UI
