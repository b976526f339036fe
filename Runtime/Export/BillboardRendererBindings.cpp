// "OrvikEngine.BillboardAsset" and "OrvikEngine.BillboardRenderer": a
// billboard's size and material, the meshes a script draws it or previews it
// with, the properties one billboard needs, and a renderer's asset.
#include <cstdint>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Short names for the typed views of managed arguments. The functions below use -> or * where an
// object is required, and GetPtr where a null is an accepted value.
typedef ReadOnlyScriptingObjectOfType<BillboardAsset> BillboardAssetArg;
typedef ReadOnlyScriptingObjectOfType<BillboardRenderer> BillboardRendererArg;
typedef ReadOnlyScriptingObjectOfType<Material> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<Mesh> MeshArg;
typedef ReadOnlyScriptingObjectOfType<Camera> CameraArg;

// Most vertices a mesh takes from scripts.
const uint32_t kPreviewMeshVertexLimit = 65535;
// The preview's back faces index vertex c + N in 16 bits.
const uint32_t kPreviewMaxAssetVertices = 32767;

// ---- BillboardAsset

float BillboardAsset_Get_Custom_PropWidth(MonoObject* self)
{
    return BillboardAssetArg(self)->GetWidth();
}
void BillboardAsset_Set_Custom_PropWidth(MonoObject* self, float value)
{
    // The value goes to the asset as given; this layer applies no range check, so zero and
    // negative sizes are passed on too. The same goes for height and bottom.
    BillboardAssetArg(self)->SetWidth(value);
}
float BillboardAsset_Get_Custom_PropHeight(MonoObject* self)
{
    return BillboardAssetArg(self)->GetHeight();
}
void BillboardAsset_Set_Custom_PropHeight(MonoObject* self, float value)
{
    BillboardAssetArg(self)->SetHeight(value);
}
float BillboardAsset_Get_Custom_PropBottom(MonoObject* self)
{
    return BillboardAssetArg(self)->GetBottom();
}
void BillboardAsset_Set_Custom_PropBottom(MonoObject* self, float value)
{
    BillboardAssetArg(self)->SetBottom(value);
}
int BillboardAsset_Get_Custom_PropImageCount(MonoObject* self)
{
    // The image, vertex and index counts have getters and no setters in the table below, so
    // scripts can read them but not change them through these bindings.
    return BillboardAssetArg(self)->GetImageCount();
}
int BillboardAsset_Get_Custom_PropVertexCount(MonoObject* self)
{
    return BillboardAssetArg(self)->GetVertexCount();
}
int BillboardAsset_Get_Custom_PropIndexCount(MonoObject* self)
{
    return BillboardAssetArg(self)->GetIndexCount();
}
MonoObject* BillboardAsset_Get_Custom_PropMaterial(MonoObject* self)
{
    // The asset holds a reference, which is resolved to a Material on each read, so a script gets
    // the wrapper of the object it stands for at that moment.
    return Scripting::ScriptingWrapperFor(dynamic_pptr_cast<Material*>(BillboardAssetArg(self)->GetMaterial()));
}
// The material the reference resolves to now is compared with the new one:
// setting it again changes nothing.
void BillboardAsset_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    // The asset is dereferenced before the new material is looked at, so a bad asset is dealt with
    // first.
    BillboardAsset& asset = *BillboardAssetArg(self);
    // GetPtr lets null through: assigning null is a valid way to leave the asset without a
    // material.
    Material* next = MaterialArg(material).GetPtr();
    // Two nulls compare equal as well, so assigning null while the reference resolves to nothing
    // returns here and leaves the stored reference as it is.
    if (dynamic_pptr_cast<Material*>(asset.GetMaterial()) == next)
        return;
    asset.SetMaterial(next);
}

// Zero positions and colours for the asset's vertices, its outline as the
// first texture coordinates and its triangles: the shader places the
// vertices.
void BillboardAsset_CUSTOM_MakeRenderMesh(MonoObject* self, MonoObject* mesh)
{
    // A reference into the asset and not a copy: the outline and index arrays below are passed
    // straight from the asset's own storage.
    const Billboard& data = BillboardAssetArg(self)->GetData();
    // One count serves positions, colours and texture coordinates, so the three streams have the
    // same length and an index that fits one fits the others.
    const size_t count = data.vertices.size();
    {
        // Each stream has its own block, so the temporary array is released before the next one is
        // allocated.
        Mesh& target = *MeshArg(mesh);
        dynamic_array<Vector3f> positions(count, Vector3f(0.0f, 0.0f, 0.0f), kMemTempAlloc);
        target.SetVertices(positions.data(), count);
    }
    {
        Mesh& target = *MeshArg(mesh);
        dynamic_array<ColorRGBA32> colors(count, ColorRGBA32(0, 0, 0, 0), kMemTempAlloc);
        target.SetColors(colors.data(), count);
    }
    // No conversion is needed here: the outline is already an array of two-component points.
    MeshArg(mesh)->SetUv(0, data.vertices.data(), count);
    MeshArg(mesh)->SetIndices(data.indices.data(), static_cast<uint32_t>(data.indices.size()), 0, kPrimitiveTriangles);
}

// The billboard in the object's space with a back side: each vertex twice
// (facing +z, then -z) and each triangle again, reversed, on the back copies.
void BillboardAsset_CUSTOM_MakePreviewMesh(MonoObject* self, MonoObject* mesh)
{
    const BillboardAsset& asset = *BillboardAssetArg(self);
    const Billboard& data = asset.GetData();
    // Taken as 32 bits so that it can be compared with the limits and doubled below without mixing
    // types.
    const uint32_t count = static_cast<uint32_t>(data.vertices.size());
    // The first test also protects the second: a count too large to double without wrapping is
    // stopped before 2 * count is worked out. With the present limits the largest accepted count
    // is 32767, which gives 65534 vertices and stays under 65535.
    if (count > kPreviewMaxAssetVertices || 2 * count > kPreviewMeshVertexLimit)
    {
        // A missing mesh raises before the refusal is logged.
        MeshArg(mesh).GetReference();
        // The asset's instance ID goes with the message, tying the error to the asset it is about.
        DebugStringToFile(Format("Billboard asset '%s' has %u vertices: a preview mesh holds front and back of at most %u.",
                                 asset.GetName(), count, kPreviewMaxAssetVertices)
                              .c_str(),
                          0, __FILE__, __LINE__, kError, asset.GetInstanceID());
        // The mesh has not been touched at this point, so a refused asset leaves it with its
        // former contents.
        return;
    }
    {
        Mesh& target = *MeshArg(mesh);
        // These two arrays are created without a fill value because the loop writes both halves, i
        // and count + i, and so covers the whole 2 * count.
        dynamic_array<Vector3f> positions(2 * count, kMemTempAlloc);
        dynamic_array<Vector3f> normals(2 * count, kMemTempAlloc);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Outline points are fractions of the billboard, with x = 0.5 on its vertical centre
            // line and y = 0 at the bottom edge.
            const Vector2f& v = data.vertices[i];
            // For width 2, height 4 and bottom -1, the point (1, 0.5) lands at x = (1 - 0.5) * 2 =
            // 1 and y = 0.5 * 4 - 1 = 1. Front and back copies share the position and differ in
            // the normal alone, which is why vertices are doubled at all.
            positions[i] = positions[count + i] = Vector3f((v.x - 0.5f) * data.width, v.y * data.height + data.bottom, 0.0f);
            normals[i] = Vector3f(0.0f, 0.0f, 1.0f);
            normals[count + i] = Vector3f(0.0f, 0.0f, -1.0f);
        }
        target.SetVertices(positions.data(), positions.size());
        target.SetNormals(normals.data(), normals.size());
    }
    {
        Mesh& target = *MeshArg(mesh);
        const size_t indexCount = data.indices.size();
        // The first half holds the front triangles and the second half the back ones. The zero
        // fill matters when the index count is not a multiple of three: the loop below skips the
        // leftover indices, and their back slots stay 0.
        dynamic_array<uint16_t> indices(2 * indexCount, uint16_t(0), kMemTempAlloc);
        for (size_t i = 0; i < indexCount; ++i)
            indices[i] = data.indices[i];
        // The count was limited to 32767 above, so it fits 16 bits, and the largest back index is
        // 32766 + 32767 = 65533, which fits too.
        const uint16_t offset = static_cast<uint16_t>(count);
        // Written as t + 3 <= indexCount and not t < indexCount - 3, since the unsigned
        // subtraction would wrap for fewer than three indices.
        for (size_t t = 0; t + 3 <= indexCount; t += 3)
        {
            // First and last corner are swapped to turn the winding round, so the copy faces the
            // other way. With 4 vertices, the front triangle 0, 1, 2 gets the back triangle 6, 5,
            // 4.
            indices[indexCount + t] = static_cast<uint16_t>(data.indices[t + 2] + offset);
            indices[indexCount + t + 1] = static_cast<uint16_t>(data.indices[t + 1] + offset);
            indices[indexCount + t + 2] = static_cast<uint16_t>(data.indices[t] + offset);
        }
        target.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    }
}

// The asset is named by its wrapper's instance ID, not resolved.
void BillboardAsset_CUSTOM_MakeMaterialProperties(MonoObject* self, MonoObject* properties, MonoObject* camera, float a, float b, float c)
{
    // The property block is a native object whose pointer is kept in a field of the managed one,
    // so it is reached through a different kind of view than the engine objects.
    MaterialPropertyBlock& block = ScriptingObjectWithIntPtrField<MaterialPropertyBlock>(properties).GetRef();
    const Camera& view = *CameraArg(camera);
    // Without a batch manager the call does nothing and the block keeps its former properties.
    // Block and camera are fetched before this test, so they are needed in both cases.
    if (BillboardBatchManager* manager = GetBillboardBatchManager())
        manager->MakeTempProperties(block, view, PPtr<BillboardAsset>(ScriptingObjectOfType<BillboardAsset>(self).GetInstanceID()), a, b, c,
                                    0.0f);
}

// ---- BillboardRenderer

MonoObject* BillboardRenderer_Get_Custom_PropBillboard(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(dynamic_pptr_cast<BillboardAsset*>(BillboardRendererArg(self)->GetBillboard()));
}
void BillboardRenderer_Set_Custom_PropBillboard(MonoObject* self, MonoObject* asset)
{
    // Like MakeMaterialProperties, this builds the reference from the instance ID and does not
    // fetch the asset. The getter above is where the reference is resolved.
    BillboardRendererArg(self)->SetBillboard(PPtr<BillboardAsset>(ScriptingObjectOfType<BillboardAsset>(asset).GetInstanceID()));
}
} // namespace

// The pointer loses its type here, so a wrong signature shows up at the managed call and not at
// compile time.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportBillboardRendererBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.BillboardAsset::get_width", ICALL(BillboardAsset_Get_Custom_PropWidth)},
        {"OrvikEngine.BillboardAsset::set_width", ICALL(BillboardAsset_Set_Custom_PropWidth)},
        {"OrvikEngine.BillboardAsset::get_height", ICALL(BillboardAsset_Get_Custom_PropHeight)},
        {"OrvikEngine.BillboardAsset::set_height", ICALL(BillboardAsset_Set_Custom_PropHeight)},
        {"OrvikEngine.BillboardAsset::get_bottom", ICALL(BillboardAsset_Get_Custom_PropBottom)},
        {"OrvikEngine.BillboardAsset::set_bottom", ICALL(BillboardAsset_Set_Custom_PropBottom)},
        {"OrvikEngine.BillboardAsset::get_imageCount", ICALL(BillboardAsset_Get_Custom_PropImageCount)},
        {"OrvikEngine.BillboardAsset::get_vertexCount", ICALL(BillboardAsset_Get_Custom_PropVertexCount)},
        {"OrvikEngine.BillboardAsset::get_indexCount", ICALL(BillboardAsset_Get_Custom_PropIndexCount)},
        {"OrvikEngine.BillboardAsset::get_material", ICALL(BillboardAsset_Get_Custom_PropMaterial)},
        {"OrvikEngine.BillboardAsset::set_material", ICALL(BillboardAsset_Set_Custom_PropMaterial)},
        {"OrvikEngine.BillboardAsset::MakeRenderMesh", ICALL(BillboardAsset_CUSTOM_MakeRenderMesh)},
        {"OrvikEngine.BillboardAsset::MakeMaterialProperties", ICALL(BillboardAsset_CUSTOM_MakeMaterialProperties)},
        {"OrvikEngine.BillboardAsset::MakePreviewMesh", ICALL(BillboardAsset_CUSTOM_MakePreviewMesh)},
        {"OrvikEngine.BillboardRenderer::get_billboard", ICALL(BillboardRenderer_Get_Custom_PropBillboard)},
        {"OrvikEngine.BillboardRenderer::set_billboard", ICALL(BillboardRenderer_Set_Custom_PropBillboard)},
    };
    // Guards against a row lost or added by accident. It checks the number of rows and nothing
    // about their names, so a misspelt name still compiles.
    static_assert(std::size(s_InternalCalls) == 16, "16 billboard members");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
