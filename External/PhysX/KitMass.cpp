/*
 * Works out a rigid body's mass, centre of mass and principal inertia from its shapes and sets
 * them on the body. Both public entry points check their arguments and then share one routine. It
 * takes a shape's mass and inertia at density 1, turns and moves them into the body's frame, sums
 * them about the body's origin, and splits the result into three principal values and a rotation.
 * A result found without a caller's centre is cached on the body's core under the shape revision
 * and the arguments, so a repeated request skips the work.
 */
#include <cmath>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxExtensions.h"

namespace physx
{
namespace
{
const double kPi = 3.14159265358979323846;

// The zero start matters: GeometryMass fills in just the diagonal, and ApplyMassProperties adds
// shape after shape into a matrix it does not clear first.
struct Matrix3
{
    double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};

// The mass (at density 1), centre and inertia about the centre of one
// geometry in its own frame.
struct MassPart
{
    double mass = 0.0;
    double centre[3] = {0, 0, 0};
    Matrix3 inertia;
};

// The result is at density 1 so that the caller can scale mass and inertia by one factor. The
// inertia is diagonal in the geometry's own frame, and ApplyMassProperties relies on that when it
// turns it.
MassPart GeometryMass(const PxGeometryHolder& geometry)
{
    MassPart part;
    double diagonal[3] = {0, 0, 0};
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const double a = geometry.box().halfExtents.x, b = geometry.box().halfExtents.y, c = geometry.box().halfExtents.z;
        // Half extents 1, 2, 3 give a mass of 8 * 6 = 48 and a first diagonal entry of 48 * (4 +
        // 9) / 3 = 208.
        part.mass = 8.0 * a * b * c;
        diagonal[0] = part.mass * (b * b + c * c) / 3.0;
        diagonal[1] = part.mass * (a * a + c * c) / 3.0;
        diagonal[2] = part.mass * (a * a + b * b) / 3.0;
        break;
    }
    case PxGeometryType::eSPHERE:
    {
        const double r = geometry.sphere().radius;
        part.mass = 4.0 / 3.0 * kPi * r * r * r;
        diagonal[0] = diagonal[1] = diagonal[2] = 0.4 * part.mass * r * r;
        break;
    }
    case PxGeometryType::eCAPSULE:
    {
        // A cylinder of length 2h along X and two half spheres.
        const double r = geometry.capsule().radius, h = geometry.capsule().halfHeight;
        const double cylinder = kPi * r * r * 2.0 * h;
        const double spheres = 4.0 / 3.0 * kPi * r * r * r;
        part.mass = cylinder + spheres;
        diagonal[0] = cylinder * r * r / 2.0 + spheres * 0.4 * r * r;
        // The half spheres' centroids lie 3/8 r beyond the cylinder's ends. Moving them out by h
        // therefore adds h * h + 2 * h * 3/8 r, which is the 0.75 * h * r term. With h = 0 this
        // becomes the plain sphere's 0.4 * r * r.
        diagonal[1] = diagonal[2] = cylinder * (h * h / 3.0 + r * r / 4.0) + spheres * (0.4 * r * r + h * h + 0.75 * h * r);
        break;
    }
    case PxGeometryType::eCONVEXMESH:
    {
        // A hull weighs as the box of its scaled bounds.
        PxVec3 lo, hi;
        // The bounds come back scaled and in order even for a negative scale, so the half sizes
        // below are not negative.
        KitMeshGeometryBounds(geometry, lo, hi);
        const double a = 0.5 * (hi.x - lo.x), b = 0.5 * (hi.y - lo.y), c = 0.5 * (hi.z - lo.z);
        part.mass = 8.0 * a * b * c;
        diagonal[0] = part.mass * (b * b + c * c) / 3.0;
        diagonal[1] = part.mass * (a * a + c * c) / 3.0;
        diagonal[2] = part.mass * (a * a + b * b) / 3.0;
        for (int i = 0; i < 3; ++i)
            part.centre[i] = 0.5 * (lo[i] + hi[i]);
        break;
    }
    // Other geometry types keep zero mass. A body made of nothing else ends in the fallback for no
    // mass in ApplyMassProperties.
    default:
        break;
    }
    for (int i = 0; i < 3; ++i)
        part.inertia.m[i][i] = diagonal[i];
    return part;
}

// Expects a unit quaternion. The result is indexed row first, and its columns are the turned axes:
// a quarter turn about z (z = w = 0.7071) gives r[1][0] = 1, so x goes to y.
void RotationMatrix(const PxQuat& q, double r[3][3])
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    r[0][0] = 1 - 2 * (y * y + z * z);
    r[0][1] = 2 * (x * y - z * w);
    r[0][2] = 2 * (x * z + y * w);
    r[1][0] = 2 * (x * y + z * w);
    r[1][1] = 1 - 2 * (x * x + z * z);
    r[1][2] = 2 * (y * z - x * w);
    r[2][0] = 2 * (x * z - y * w);
    r[2][1] = 2 * (y * z + x * w);
    r[2][2] = 1 - 2 * (x * x + y * y);
}

// Adds the inertia of a point mass at d to I (the parallel axes), with sign.
void AddPointMass(Matrix3& inertia, double mass, const double d[3], double sign)
{
    // A mass of 2 at (3, 0, 0) adds nothing about x and 2 * 9 = 18 about y and z. Sign 1 carries
    // an inertia from the centre of mass out to a point d away.
    const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            inertia.m[i][j] += sign * mass * ((i == j ? d2 : 0.0) - d[i] * d[j]);
    }
}

// Eigenvalues and eigenvectors (the columns of v) of a symmetric matrix, by
// Jacobi rotations.
void Diagonalise(Matrix3 a, double values[3], double v[3][3])
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            v[i][j] = i == j ? 1.0 : 0.0;
    }
    // A sweep zeroes the three off-diagonal pairs in turn. Zeroing one disturbs the others, hence
    // the repeats. The cap also ends the loop for values that are not finite, which the caller
    // finds afterwards.
    for (int sweep = 0; sweep < 50; ++sweep)
    {
        const double off = std::fabs(a.m[0][1]) + std::fabs(a.m[0][2]) + std::fabs(a.m[1][2]);
        const double scale = std::fabs(a.m[0][0]) + std::fabs(a.m[1][1]) + std::fabs(a.m[2][2]);
        // The limit is relative to the diagonal, so very light and very heavy bodies are solved to
        // the same precision.
        if (off <= 1e-15 * scale || off == 0.0)
            break;
        for (int p = 0; p < 2; ++p)
        {
            for (int q = p + 1; q < 3; ++q)
            {
                if (a.m[p][q] == 0.0)
                    continue;
                const double theta = (a.m[q][q] - a.m[p][p]) / (2.0 * a.m[p][q]);
                // This is the smaller root for the tangent, which keeps the turn within 45
                // degrees. For the block 2, 1, 1, 2 theta is 0, t is 1, and the diagonal becomes 1
                // and 3.
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                // The columns are turned first and then the rows, which together keep the matrix
                // symmetric. The old pair is read before either entry is written.
                for (int k = 0; k < 3; ++k)
                {
                    const double akp = a.m[k][p], akq = a.m[k][q];
                    a.m[k][p] = c * akp - s * akq;
                    a.m[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k)
                {
                    const double apk = a.m[p][k], aqk = a.m[q][k];
                    a.m[p][k] = c * apk - s * aqk;
                    a.m[q][k] = s * apk + c * aqk;
                }
                // The same turn goes into v, so its column i stays matched to values[i].
                for (int k = 0; k < 3; ++k)
                {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        values[i] = a.m[i][i];
    // A rotation, not a reflection.
    const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) - v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                       v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
    if (det < 0)
    {
        // A quaternion cannot express a reflection. An eigenvector reversed is still one for the
        // same value, so turning the last column round changes no inertia.
        for (int k = 0; k < 3; ++k)
            v[k][2] = -v[k][2];
    }
}

// Expects a rotation matrix with determinant 1, as Diagonalise leaves it. The branch is chosen so
// that the square root is taken of a value well above zero and the divisions stay accurate.
PxQuat MatrixToRotation(const double r[3][3])
{
    double x, y, z, w;
    const double trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0)
    {
        // The identity has trace 3, so s = 0.5 / 2 = 0.25 and w = 0.25 / 0.25 = 1.
        const double s = 0.5 / std::sqrt(trace + 1.0);
        w = 0.25 / s;
        x = (r[2][1] - r[1][2]) * s;
        y = (r[0][2] - r[2][0]) * s;
        z = (r[1][0] - r[0][1]) * s;
    }
    else if (r[0][0] > r[1][1] && r[0][0] > r[2][2])
    {
        const double s = 2.0 * std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]);
        w = (r[2][1] - r[1][2]) / s;
        x = 0.25 * s;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    }
    else if (r[1][1] > r[2][2])
    {
        const double s = 2.0 * std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]);
        w = (r[0][2] - r[2][0]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = 0.25 * s;
        z = (r[1][2] + r[2][1]) / s;
    }
    else
    {
        const double s = 2.0 * std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]);
        w = (r[1][0] - r[0][1]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = 0.25 * s;
    }
    // Takes out the rounding left in the matrix, so that the frame passes on as a unit quaternion.
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    return PxQuat(static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length),
                  static_cast<float>(w / length));
}

// Sets the body's mass properties from its shapes at the density, scaled to
// the total mass when one is given (above zero).
bool ApplyMassProperties(PxRigidBody& body, double density, double totalMass, const PxVec3* massLocalPose, bool includeNonSimShapes)
{
    // The same request on unchanged shapes gives the last result again.
    KitRigidCore& core = static_cast<KitRigidDynamic&>(body).m_Core;
    // The body must be a KitRigidDynamic, since the cast above does not check it. A caller's own
    // centre bypasses the cache in both directions, as it is not part of the key.
    KitRigidCore::MassCache& cache = core.m_MassCache;
    if (massLocalPose == nullptr && cache.valid && cache.revision == core.m_ShapeRevision && cache.density == density &&
        cache.totalMass == totalMass && cache.includeNonSimShapes == includeNonSimShapes)
    {
        // The shapes are unchanged, but the body's mass values may have been set by other means
        // since. The revision is read after the setters, so that it describes the state they
        // leave.
        if (cache.appliedMassRevision != core.m_MassRevision)
        {
            body.setMass(cache.mass);
            body.setCMassLocalPose(cache.frame);
            body.setMassSpaceInertiaTensor(cache.tensor);
            cache.appliedMassRevision = core.m_MassRevision;
        }
        return true;
    }
    // Cleared before the work starts, so that an early return below cannot leave an old result
    // marked valid.
    cache.valid = false;
    double mass = 0.0, centre[3] = {0, 0, 0};
    Matrix3 aboutOrigin;
    PxShape* shapes[8];
    for (uint32_t start = 0;; start += 8)
    {
        // Shapes are fetched eight at a time and a short page ends the loop. Sixteen shapes take
        // three fetches: 8, 8 and 0.
        const uint32_t count = body.getShapes(shapes, 8, start);
        for (uint32_t s = 0; s < count; ++s)
        {
            const PxShapeFlags flags = shapes[s]->getFlags();
            if (!(flags & PxShapeFlag::eSIMULATION_SHAPE) && !(includeNonSimShapes && (flags & PxShapeFlag::eSCENE_QUERY_SHAPE)))
                continue;
            MassPart part = GeometryMass(shapes[s]->getGeometry());
            const PxTransform pose = shapes[s]->getLocalPose();
            // R I Rᵀ (I itself for an unturned shape), then moved to the
            // shape's place.
            Matrix3 turned;
            if (pose.q.x == 0.0f && pose.q.y == 0.0f && pose.q.z == 0.0f)
            {
                for (int i = 0; i < 3; ++i)
                    turned.m[i][i] = part.inertia.m[i][i] * density;
            }
            else
            {
                double r[3][3];
                RotationMatrix(pose.q, r);
                for (int i = 0; i < 3; ++i)
                {
                    for (int j = 0; j < 3; ++j)
                    {
                        // The inner sum reads just the diagonal of the part's inertia, which holds
                        // because GeometryMass sets nothing else.
                        double sum = 0.0;
                        for (int k = 0; k < 3; ++k)
                            sum += r[i][k] * part.inertia.m[k][k] * r[j][k];
                        turned.m[i][j] = sum * density;
                    }
                }
            }
            // The part's own centre (a hull's need not be its frame's origin).
            const PxVec3 middle = pose.transform(
                PxVec3(static_cast<float>(part.centre[0]), static_cast<float>(part.centre[1]), static_cast<float>(part.centre[2])));
            const double place[3] = {middle.x, middle.y, middle.z};
            const double partMass = part.mass * density;
            AddPointMass(turned, partMass, place, 1.0);
            for (int i = 0; i < 3; ++i)
            {
                for (int j = 0; j < 3; ++j)
                    aboutOrigin.m[i][j] += turned.m[i][j];
                // A running sum of mass times position; dividing by the total mass after the loop
                // makes it the centre.
                centre[i] += partMass * place[i];
            }
            mass += partMass;
        }
        if (count < 8)
            break;
    }
    // Written as a negation so that a mass that is not a number lands here too. The body still
    // gets usable values, a unit tensor and the wanted mass or 1, but the caller is told false.
    if (!(mass > 0.0))
    {
        body.setMass(totalMass > 0.0 ? static_cast<float>(totalMass) : 1.0f);
        body.setCMassLocalPose(PxTransform());
        body.setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
        return false;
    }
    for (int i = 0; i < 3; ++i)
        centre[i] /= mass;
    if (massLocalPose != nullptr)
    {
        centre[0] = massLocalPose->x;
        centre[1] = massLocalPose->y;
        centre[2] = massLocalPose->z;
    }
    AddPointMass(aboutOrigin, mass, centre, -1.0);
    // Mass and inertia are both proportional to density, so one factor fits both. A cube of half
    // extent 1 has mass 8 at density 1; a wanted mass of 4 gives 0.5.
    const double scale = totalMass > 0.0 ? totalMass / mass : 1.0;
    double values[3], axes[3][3];
    Diagonalise(aboutOrigin, values, axes);
    const PxVec3 tensor(static_cast<float>(values[0] * scale), static_cast<float>(values[1] * scale),
                        static_cast<float>(values[2] * scale));
    const PxTransform frame(PxVec3(static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2])),
                            MatrixToRotation(axes));
    // Tested after the narrowing to float, which can overflow. Unlike the fallback above, this
    // failure leaves the body's values as they were.
    if (!tensor.isFinite() || !frame.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "updateMassAndInertia: the shapes' mass properties are not finite.");
        return false;
    }
    body.setMass(static_cast<float>(mass * scale));
    body.setCMassLocalPose(frame);
    body.setMassSpaceInertiaTensor(tensor);
    if (massLocalPose == nullptr)
    {
        cache.valid = true;
        cache.revision = core.m_ShapeRevision;
        cache.appliedMassRevision = core.m_MassRevision;
        cache.density = density;
        cache.totalMass = totalMass;
        cache.includeNonSimShapes = includeNonSimShapes;
        cache.mass = static_cast<float>(mass * scale);
        cache.frame = frame;
        cache.tensor = tensor;
    }
    return true;
}
} // namespace

bool PxRigidBodyExt::updateMassAndInertia(PxRigidBody& body, float density, const PxVec3* massLocalPose, bool includeNonSimShapes)
{
    if (!std::isfinite(density) || density <= 0.0f || (massLocalPose != nullptr && !massLocalPose->isFinite()))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "updateMassAndInertia: the density must be finite and above 0.");
        return false;
    }
    // A total mass of 0 means none was given, so the density alone decides the scale. It also
    // keeps this request apart from setMassAndUpdateInertia in the cache.
    return ApplyMassProperties(body, density, 0.0, massLocalPose, includeNonSimShapes);
}

bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidBody& body, float mass, const PxVec3* massLocalPose, bool includeNonSimShapes)
{
    if (!std::isfinite(mass) || mass <= 0.0f || (massLocalPose != nullptr && !massLocalPose->isFinite()))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setMassAndUpdateInertia: the mass must be finite and above 0.");
        return false;
    }
    // The density cancels out when the result is scaled to the given mass, so 1 serves.
    return ApplyMassProperties(body, 1.0, mass, massLocalPose, includeNonSimShapes);
}
} // namespace physx
