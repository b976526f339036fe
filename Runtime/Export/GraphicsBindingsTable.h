// The graphics binding file registers its internal calls class by class, each
// class's rows (Scripting::InternalCall) in their order. The entries of its classes live in four files
// by theme (drawing and GL, meshes, renderers and property blocks, render,
// quality and screen settings); each class hands out its own entries in its
// own order, and the table lists the classes in the file's fixed order.
#pragma once

#include <cstddef>

#include "Runtime/Mono/Bindings/BindingsFrame.h"

// One class's rows of the table.
struct GraphicsInternalCallRange
{
    // Borrowed, not owned. The range only points at the rows, so the array must outlive it; the
    // Get functions of the drawing file use function-local static arrays for that reason.
    const Scripting::InternalCall* entries;
    // The valid rows are entries[0] to entries[count - 1]; the registration loop stops at count,
    // and no end marker is needed in the array.
    size_t count;
};

// The row count comes from the array's type, so it can't drift from the table. An array of 4 rows
// deduces N as 4 and gives {entries, 4}. A plain pointer doesn't match this parameter and fails to
// compile, which keeps a table of unknown length out.
template <size_t N> inline GraphicsInternalCallRange MakeGraphicsInternalCallRange(const Scripting::InternalCall (&entries)[N])
{
    return {entries, N};
}

// The classes of the table, in registration order.
#define ORVIK_GRAPHICS_BINDING_CLASSES(X)                                                                                                  \
    X(OcclusionArea)                                                                                                                       \
    X(OcclusionPortal)                                                                                                                     \
    X(RenderSettings)                                                                                                                      \
    X(QualitySettings)                                                                                                                     \
    X(MeshFilter)                                                                                                                          \
    X(CombineInstance)                                                                                                                     \
    X(Mesh)                                                                                                                                \
    X(SkinnedMeshRenderer)                                                                                                                 \
    X(LensFlare)                                                                                                                           \
    X(Renderer)                                                                                                                            \
    X(Projector)                                                                                                                           \
    X(Skybox)                                                                                                                              \
    X(TrailRenderer)                                                                                                                       \
    X(LineRenderer)                                                                                                                        \
    X(MaterialPropertyBlock)                                                                                                               \
    X(RenderBufferHelper)                                                                                                                  \
    X(Graphics)                                                                                                                            \
    X(LightProbes)                                                                                                                         \
    X(LightmapSettings)                                                                                                                    \
    X(GeometryUtility)                                                                                                                     \
    X(Screen)                                                                                                                              \
    X(GL)                                                                                                                                  \
    X(MeshRenderer)                                                                                                                        \
    X(StaticBatchingUtility)

#define ORVIK_DECLARE_GRAPHICS_BINDING_CLASS(Class) GraphicsInternalCallRange Get##Class##InternalCalls();
// Declares one function for each class in the list. To add a class, put it in the list at the
// place where its rows should be registered and define its Get function in one source file. A
// listed class without a definition passes the compiler and fails at link time, because
// ExportGraphicsBindings calls every one of them. The order here doesn't matter for the
// declarations, only for the registration.
ORVIK_GRAPHICS_BINDING_CLASSES(ORVIK_DECLARE_GRAPHICS_BINDING_CLASS)
#undef ORVIK_DECLARE_GRAPHICS_BINDING_CLASS
