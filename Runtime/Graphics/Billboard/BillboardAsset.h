// Class 226: one billboard, a flat camera-facing picture of a tree or a
// similar object. The asset only stores its data: an outline mesh in unit
// space and the rectangles of the object's pre-rendered images in one texture
// atlas. The billboard batch manager copies it into batched meshes and
// materials; renderers draw instances of it through that manager.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Material;

// The billboard data, copied by value (every array deep-copied, each copy
// keeping its own memory label). An outline vertex (x, y) lies in the object's
// local space at ((x - 0.5) * width, y * height + bottom, 0).
struct Billboard
{
    explicit Billboard(MemLabelId label = MemLabelId(kMemDynamicArrayId))
        : imageTexCoords(label), rotated(label), vertices(label), indices(label)
    {
    }

    float width = 0.0f;
    float bottom = 0.0f;
    float height = 0.0f;
    // One rectangle per image; `rotated` has one flag per image in
    // well-formed data (the batch manager refuses other data).
    dynamic_array<Vector4f> imageTexCoords;
    dynamic_array<UInt8> rotated;
    // The outline: x from 0 to 1 across the width, y from 0 (bottom) to 1 (top).
    dynamic_array<Vector2f> vertices;
    // A triangle list over `vertices`.
    dynamic_array<UInt16> indices;
    PPtr<Material> material;

    int GetImageCount() const { return static_cast<int>(imageTexCoords.size()); }

    // The stored fields, in order, inline in the owner's record.
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};

class BillboardAsset : public NamedObject
{
public:
    BillboardAsset(MemLabelId label, ObjectCreationMode mode);
    ~BillboardAsset() override;

    int GetClassIDVirtualInternal() const override { return CLASS_BillboardAsset; }
    static int GetClassIDStatic() { return CLASS_BillboardAsset; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    const Billboard& GetData() const { return m_Data; }
    Billboard& GetDataForEditing() { return m_Data; }

    // The scripting interface's fields. A write stores only a changed value and
    // notifies nobody: the batch manager finds changes by checksum.
    float GetWidth() const { return m_Data.width; }
    float GetHeight() const { return m_Data.height; }
    float GetBottom() const { return m_Data.bottom; }
    void SetWidth(float value);
    void SetHeight(float value);
    void SetBottom(float value);
    PPtr<Material> GetMaterial() const { return m_Data.material; }
    // Null clears the reference.
    void SetMaterial(Material* material);
    int GetImageCount() const { return static_cast<int>(m_Data.imageTexCoords.size()); }
    int GetVertexCount() const { return static_cast<int>(m_Data.vertices.size()); }
    int GetIndexCount() const { return static_cast<int>(m_Data.indices.size()); }

private:
    Billboard m_Data;
};
