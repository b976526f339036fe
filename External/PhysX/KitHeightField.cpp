// Height fields: the heights copied out of the description's samples, the
// library's shape over them, and the ray test against that shape.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitLibrary.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxExtensions.h"

namespace physx
{
namespace
{
// Longer rays are cut here, so that the library's walk stays finite.
const float kLongestHeightFieldRay = 1e6f;
// The library's grid is indexed with ints: both sides stay well inside.
const uint32_t kMaxSide = 1u << 15;

// At least two samples a side are needed to form one cell. A stride smaller than a sample would
// make neighbouring samples overlap, and NaN or infinite settings are refused.
bool IsValidDesc(const PxHeightFieldDesc& desc)
{
    if (desc.nbRows < 2 || desc.nbColumns < 2 || desc.nbRows > kMaxSide || desc.nbColumns > kMaxSide)
        return false;
    if (desc.format != PxHeightFieldFormat::eS16_TM || desc.samples.data == nullptr || desc.samples.stride < sizeof(PxHeightFieldSample))
        return false;
    return std::isfinite(desc.thickness) && std::isfinite(desc.convexEdgeThreshold) && desc.convexEdgeThreshold >= 0.0f;
}

// The nearest hit of the ray among the triangles the library walks past.
struct NearestTriangle final : public btTriangleRaycastCallback
{
    NearestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    // The value returned becomes the callback's new m_hitFraction, so later triangles have to be
    // nearer to count. Returning the old fraction for a farther hit keeps the nearest one in
    // place.
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override
    {
        if (fraction < m_hitFraction)
        {
            m_normal = normal;
            m_found = true;
            return fraction;
        }
        return m_hitFraction;
    }
    btVector3 m_normal{0, 1, 0};
    bool m_found = false;
};
} // namespace

// Makes a field that owns its own copy of the heights, so the description's samples may go away
// after the call. It returns null for a bad description, which is reported, or when memory runs
// out.
KitHeightField* KitHeightField::Create(const PxHeightFieldDesc& desc)
{
    if (!IsValidDesc(desc))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createHeightField: the height-field description is not valid.");
        return nullptr;
    }
    KitHeightField* field = KIT_NEW(KitHeightField);
    if (field == nullptr)
        return nullptr;
    const size_t count = static_cast<size_t>(desc.nbRows) * desc.nbColumns;
    field->m_Heights = static_cast<int16_t*>(KitAllocate(count * sizeof(int16_t), "height-field heights", __FILE_NAME__, __LINE__));
    if (field->m_Heights == nullptr)
    {
        KitDelete(field);
        return nullptr;
    }
    field->m_Rows = desc.nbRows;
    field->m_Columns = desc.nbColumns;
    field->m_Thickness = desc.thickness;
    field->m_ConvexEdgeThreshold = desc.convexEdgeThreshold;
    // The samples are walked as bytes because the stride may be larger than a sample. Copying each
    // one out with memcpy also avoids any demand on their alignment.
    const unsigned char* samples = static_cast<const unsigned char*>(desc.samples.data);
    int16_t low = 0, high = 0;
    for (uint32_t row = 0; row < desc.nbRows; ++row)
    {
        for (uint32_t column = 0; column < desc.nbColumns; ++column)
        {
            PxHeightFieldSample sample;
            std::memcpy(&sample, samples + (static_cast<size_t>(row) * desc.nbColumns + column) * desc.samples.stride, sizeof(sample));
            // The description stores row after row, while the library's grid runs fastest along
            // its first side, which is the rows here, so the order is turned round. In a field of
            // 3 rows and 4 columns, row 2 column 1 is read from place 6 and stored at 1 * 3 + 2 =
            // 5.
            field->m_Heights[static_cast<size_t>(column) * desc.nbRows + row] = sample.height;
            // Low and high start from a real sample rather than 0; otherwise a field with heights
            // from 100 to 200 would claim a minimum of 0 and its centre would be off.
            if (row == 0 && column == 0)
            {
                low = high = sample.height;
                // One diagonal serves the whole field: the first sample's.
                field->m_Tessellation = sample.tessFlag();
            }
            low = std::min(low, sample.height);
            high = std::max(high, sample.height);
        }
    }
    field->m_MinHeight = low;
    field->m_MaxHeight = high;
    return field;
}

KitHeightField::~KitHeightField()
{
    // Library shapes built over this field read this block in place, so they have to be gone
    // before the field is.
    KitFree(m_Heights);
}

// Uses the same column-by-column order in which Create stores the heights. A row or column outside
// the field gives 0.
int16_t KitHeightField::getSampleHeight(uint32_t row, uint32_t column) const
{
    if (row >= m_Rows || column >= m_Columns)
        return 0;
    return m_Heights[static_cast<size_t>(column) * m_Rows + row];
}

void KitHeightField::RemoveUser()
{
    // fetch_sub returns the count before the subtraction, so 1 means the last user has left. The
    // field may be gone on return, and the caller must not touch it afterwards.
    if (m_Users.fetch_sub(1) == 1)
        KitDelete(this);
}

PxHeightField* KitPhysics::createHeightField(const PxHeightFieldDesc& desc)
{
    if ((GetRegisteredParts() & kKitHeightFields) == 0)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "createHeightField: height fields are not registered on this physics object.");
        return nullptr;
    }
    return KitHeightField::Create(desc);
}

// The middle of the field's box in the geometry's frame, whose origin is the corner sample. The
// library centres its shape on that box, so this offset links the two frames. With 3 rows at a row
// scale of 2, x is 0.5 * 2 * 2 = 2.
PxVec3 KitHeightFieldCentre(const PxHeightFieldGeometry& geometry)
{
    const KitHeightField& field = *static_cast<const KitHeightField*>(geometry.heightField);
    const float middle = 0.5f * (static_cast<float>(field.MinHeight()) + static_cast<float>(field.MaxHeight())) * geometry.heightScale;
    return PxVec3(0.5f * static_cast<float>(field.getNbRows() - 1) * geometry.rowScale, middle,
                  0.5f * static_cast<float>(field.getNbColumns() - 1) * geometry.columnScale);
}

btCollisionShape* KitBuildHeightFieldShape(const PxHeightFieldGeometry& geometry)
{
    const KitHeightField& field = *static_cast<const KitHeightField*>(geometry.heightField);
    // The library wants its height range already scaled, and it places the shape's centre from
    // these two values, so they must agree with KitHeightFieldCentre.
    const float low = static_cast<float>(field.MinHeight()) * geometry.heightScale;
    const float high = static_cast<float>(field.MaxHeight()) * geometry.heightScale;
    btHeightfieldTerrainShape* shape =
        LibraryNew<btHeightfieldTerrainShape>(static_cast<int>(field.getNbRows()), static_cast<int>(field.getNbColumns()), field.Heights(),
                                              geometry.heightScale, low, high, 1, field.getTessellationFlag());
    // The height scale went in through the constructor, so the vertical scaling stays 1; scaling
    // here as well would apply it twice. Rows run along x and columns along z, with y up.
    if (shape != nullptr)
        shape->setLocalScaling(btVector3(geometry.rowScale, 1.0f, geometry.columnScale));
    return shape;
}

namespace
{
bool RaycastLibraryShape(const btHeightfieldTerrainShape& shape, const PxHeightFieldGeometry& geometry, const PxVec3& localOrigin,
                         const PxVec3& localDir, float maxDist, float& t, PxVec3& normal, uint32_t& faceIndex)
{
    const KitHeightField& field = *static_cast<const KitHeightField*>(geometry.heightField);
    // The cut also keeps the end point finite when maxDist is infinite, as infinity times a zero
    // direction component would be NaN.
    const float length = std::min(maxDist, kLongestHeightFieldRay);
    const PxVec3 centre = KitHeightFieldCentre(geometry);
    const btVector3 from = ToLibrary(localOrigin - centre);
    const btVector3 to = ToLibrary(localOrigin + localDir * length - centre);
    NearestTriangle nearest(from, to);
    shape.performRaycast(&nearest, from, to);
    if (!nearest.m_found)
        return false;
    // The fraction runs over the shortened ray, so it is multiplied by that length and not by
    // maxDist: a fraction of 0.2 on a ray of 50 is a distance of 10.
    t = nearest.m_hitFraction * length;
    normal = FromLibrary(nearest.m_normal.normalized());
    // The surface faces the ray.
    if (normal.dot(localDir) > 0.0f)
        normal = -normal;
    // The cell's two triangles: the first is the one that holds the cell's
    // (row, column) corner.
    const PxVec3 point = localOrigin + localDir * t;
    const float fx = point.x / geometry.rowScale, fz = point.z / geometry.columnScale;
    // The last cell starts two below the sample count. With 3 rows, a hit on the far edge has fx =
    // 2, which is clamped to row 1 and leaves u = 1, so the edge belongs to the last cell.
    const uint32_t row = static_cast<uint32_t>(std::clamp(fx, 0.0f, static_cast<float>(field.getNbRows() - 2)));
    const uint32_t column = static_cast<uint32_t>(std::clamp(fz, 0.0f, static_cast<float>(field.getNbColumns() - 2)));
    const float u = fx - static_cast<float>(row), v = fz - static_cast<float>(column);
    // The tessellation flag picks the diagonal, as it does when the shape is built: with it the
    // cell is split along u = v, without it along u + v = 1. The two places must agree or hits get
    // the wrong triangle.
    const bool second = field.getTessellationFlag() ? v > u : u + v > 1.0f;
    // Two triangles a cell, counted row by row. With 4 columns there are 3 cells a row, so the
    // second triangle of row 1, column 2 is 2 * (1 * 3 + 2) + 1 = 11.
    faceIndex = 2u * (row * (field.getNbColumns() - 1) + column) + (second ? 1u : 0u);
    return true;
}
} // namespace

// A shape passed in as built must be a height-field shape made from this same geometry, because it
// is cast without a check and its scale has to match the centre and cell sizes taken from the
// geometry.
bool KitRaycastHeightField(const PxHeightFieldGeometry& geometry, const PxVec3& localOrigin, const PxVec3& localDir, float maxDist,
                           float& t, PxVec3& normal, uint32_t& faceIndex, const btCollisionShape* built)
{
    // A shape's own library shape serves when there is one; a bare geometry
    // gets one for the ray.
    if (built != nullptr)
        return RaycastLibraryShape(*static_cast<const btHeightfieldTerrainShape*>(built), geometry, localOrigin, localDir, maxDist, t,
                                   normal, faceIndex);
    const KitHeightField& field = *static_cast<const KitHeightField*>(geometry.heightField);
    // These arguments and the scaling below have to match KitBuildHeightFieldShape, so that a bare
    // geometry and a built shape give the same hit.
    btHeightfieldTerrainShape shape(static_cast<int>(field.getNbRows()), static_cast<int>(field.getNbColumns()), field.Heights(),
                                    geometry.heightScale, static_cast<float>(field.MinHeight()) * geometry.heightScale,
                                    static_cast<float>(field.MaxHeight()) * geometry.heightScale, 1, field.getTessellationFlag());
    shape.setLocalScaling(btVector3(geometry.rowScale, 1.0f, geometry.columnScale));
    return RaycastLibraryShape(shape, geometry, localOrigin, localDir, maxDist, t, normal, faceIndex);
}
} // namespace physx
