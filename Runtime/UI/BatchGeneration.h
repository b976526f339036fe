// A canvas's instructions turned into meshes: the sorted list is cut into
// runs of equal material and texture (batches), the batches into meshes of at
// most 65,535 vertices (outputs), each batch one sub-mesh of its output.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/UI/UIInstruction.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class MaterialPropertyBlock;

namespace UI
{
enum
{
    kMaxUIBatchVertices = 65535
};

struct BatchInstructions
{
    int32_t vertexCount;
    const UIInstruction* firstInstruction;
    int32_t instructionCount;
    bool isMeshBatch;
};

struct BatchOutput
{
    dynamic_array<int32_t> materials;
    dynamic_array<MaterialPropertyBlock*> propertyBlocks;
    Mesh* mesh = nullptr;
    dynamic_array<bool> nestedCanvas;

    // Centre and extent of the mesh's bounds; zeros without a mesh.
    AABB GetMeshBounds() const;
};

typedef std::map<unsigned int, BatchOutput> BatchOutputs;

// Regenerates every output of a canvas (destroying the old meshes and
// property blocks first).
void CreateBatchOutput(const UIInstruction* instructions, unsigned int count, float alpha, BatchOutputs& outputs);
// Destroys every output's mesh (keeping a few meshes' vertex and index
// storage for the next meshes filled) and property blocks.
void DestroyBatchOutput(BatchOutputs& outputs);
// Frees the kept storage (at the canvas manager's clean-up).
void ReleaseSpareBatchMeshStorage();
void PrepareBatches(const UIInstruction* first, const UIInstruction* last, dynamic_array<BatchInstructions>& batches);
// One batch from first: a nested canvas alone, or the run of elements that
// share its material and texture. Returns the run's end.
const UIInstruction* PrepareBatchData(const UIInstruction* first, const UIInstruction* last, BatchInstructions& batch);
void GenerateInternalBatch(BatchInstructions* batches, BatchOutput& output, unsigned int count, float alpha);
// The canvas alpha as the batches apply it: clamped to 0..1 (a NaN counts as
// 0) and quantised to 8 bits.
float QuantizeCanvasAlpha(float alpha);
} // namespace UI
