// The legacy binder: resolves the curves of legacy clips (a transform path
// below the animated root, an attribute, a class and for scripts the script)
// to what they write, a transform member, a game object's active flag, a
// blend-shape weight, a material property of a renderer or a number field a
// component's type tree shows, and writes blended float values there.
// Main thread only; the type-tree cache is not locked.
#pragma once

#include <cstdint>
#include <map>
#include <sparsehash/dense_hash_map>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

class MonoScript;
class Object;
class Transform;
namespace Orvik
{
class GameObject;
}

// What a legacy curve animates. The strings belong to the clip's curve.
struct CurveID
{
    const char* path = "";
    int32_t classID = 0;
    const char* attribute = "";
    MonoScript* script = nullptr;
    uint32_t hash = 0;

    CurveID() = default;
    CurveID(const char* p, int32_t c, const char* a, MonoScript* s, uint32_t h) : path(p), classID(c), attribute(a), script(s), hash(h) {}
    // Computes the hash from the path and attribute.
    CurveID(const char* p, int32_t c, const char* a, MonoScript* s) : path(p), classID(c), attribute(a), script(s) { CalculateHash(); }

    // ELF hash of the path XOR 4 XOR that of the attribute, at least 2 (0
    // and 1 mark the lookup's empty and deleted keys).
    void CalculateHash();
    bool operator==(const CurveID& other) const;
};

// The ELF hash of a text, its bytes taken as signed characters.
uint32_t CurveIDElfHash(const char* text);

struct CurveIDHasher
{
    size_t operator()(const CurveID& id) const { return id.hash; }
};

typedef google::dense_hash_map<CurveID, unsigned, CurveIDHasher, std::equal_to<CurveID>,
                               stl_allocator<std::pair<const CurveID, unsigned>, kMemTempAllocId>>
    CurveIDLookup;

enum BindType
{
    kUnbound = 0,
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindFloat = 5,
    kBindBool = 6,
    kBindBlendShape = 7,
    kBindGameObjectActive = 8,
    kBindMaterialPPtr = 9,
    kBindSpritePPtr = 10,
    kBindMaterialFloat = 11,
    kBindMaterialColor = 12,
    kBindMaterialScaleOffset = 13,
};

// One resolved curve. bindType holds the type in bits 0-3, the property name
// (material types) or blend-shape channel in bits 4-27 and the component
// (types 12 and 13) in bits 28-29; for material types targetPtr holds the
// material index.
struct BoundCurveDeprecated
{
    int32_t targetInstanceID = 0;
    void* targetPtr = nullptr;
    uint32_t bindType = 0;
    uint32_t stateMask = 0;
    Object* targetObject = nullptr;
    // A script field's offset inside the managed instance, -1 otherwise: the
    // collector moves managed objects, so the address is taken from the
    // script component at each write.
    int32_t scriptFieldOffset = -1;

    int GetType() const { return static_cast<int>(bindType & 0xF); }
    int GetPropertyOrChannel() const { return static_cast<int>((bindType >> 4) & 0xFFFFFF); }
    int GetComponent() const { return static_cast<int>((bindType >> 28) & 3); }
    // Where a float or bool field lives now; null when the script has no
    // instance.
    void* GetFieldAddress() const;
};

typedef dynamic_array<BoundCurveDeprecated> BoundCurves;

class AnimationBinder
{
public:
    AnimationBinder() = default;
    ~AnimationBinder();
    AnimationBinder(const AnimationBinder&) = delete;
    AnimationBinder& operator=(const AnimationBinder&) = delete;

    static void StaticInitialize();
    static void StaticDestroy();

    static void InitCurveIDLookup(CurveIDLookup& lookup);
    // A new ID gets the number of IDs before it; a known one keeps its value.
    static void InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& id);

    // On failure targetPtr is null and bindType 0.
    bool CalculateTargetPtr(int classID, Object* target, const char* attribute, void** targetPtr, int* bindType,
                            int32_t* scriptFieldOffset = nullptr);
    bool BindCurve(const CurveID& id, BoundCurveDeprecated& bound, Transform& root);
    // One entry per ID of the lookup (entry i for the ID of value i); the
    // topmost transforms animated and the transform parts they animate (2
    // rotation, 1 position, 8 scale).
    void BindCurves(const CurveIDLookup& lookup, Transform& root, BoundCurves& out, std::vector<Transform*>& roots,
                    int& transformChangedMask);
    void BindCurves(const CurveIDLookup& lookup, Orvik::GameObject& root, BoundCurves& out);
    // The array matches the lookup after BindCurves, so it stays as it is:
    // unbound entries are skipped by every blend.
    static void RemoveUnboundCurves(CurveIDLookup& lookup, BoundCurves& curves);

    static bool SetFloatValue(const BoundCurveDeprecated& bound, float value);
    // Float and bool fields written directly: the object applies them.
    static void SetValueAwakeGeneric(const BoundCurveDeprecated& bound);

    size_t GetCachedTypeTreeCount() const { return m_TypeTrees.size(); }

private:
    const TypeTree* GetClassTypeTree(int classID, Object& target);

    std::map<int, TypeTree*> m_TypeTrees;
};

AnimationBinder& GetAnimationBinder();

// The bind type a type-tree node can be animated as (0 when none).
int GetAnimatableBindType(const TypeTreeIterator& node);
void ClearTransformTemporaryFlag(Transform& transform);
// Depth first from the root: the flagged transforms, none below another.
void CalculateTransformRoots(Transform& root, std::vector<Transform*>& roots);
