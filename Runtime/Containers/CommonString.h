// The engine's common-string buffer: one block of NUL-terminated names that
// many objects and type trees share. Type trees store these names as byte
// offsets into the buffer, so its content and order never change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

// X(identifier, text), in buffer order.
#define ORVIK_COMMON_STRINGS(X)                                                                                                            \
    X(AABB, "AABB")                                                                                                                        \
    X(AnimationClip, "AnimationClip")                                                                                                      \
    X(AnimationCurve, "AnimationCurve")                                                                                                    \
    X(AnimationState, "AnimationState")                                                                                                    \
    X(Array, "Array")                                                                                                                      \
    X(Base, "Base")                                                                                                                        \
    X(BitField, "BitField")                                                                                                                \
    X(bitset, "bitset")                                                                                                                    \
    X(bool, "bool")                                                                                                                        \
    X(char, "char")                                                                                                                        \
    X(ColorRGBA, "ColorRGBA")                                                                                                              \
    X(Component, "Component")                                                                                                              \
    X(data, "data")                                                                                                                        \
    X(deque, "deque")                                                                                                                      \
    X(double, "double")                                                                                                                    \
    X(dynamic_array, "dynamic_array")                                                                                                      \
    X(FastPropertyName, "FastPropertyName")                                                                                                \
    X(first, "first")                                                                                                                      \
    X(float, "float")                                                                                                                      \
    X(Font, "Font")                                                                                                                        \
    X(GameObject, "GameObject")                                                                                                            \
    X(Generic_Mono, "Generic Mono")                                                                                                        \
    X(GradientNEW, "GradientNEW")                                                                                                          \
    X(GUID, "GUID")                                                                                                                        \
    X(GUIStyle, "GUIStyle")                                                                                                                \
    X(int, "int")                                                                                                                          \
    X(list, "list")                                                                                                                        \
    X(long_long, "long long")                                                                                                              \
    X(map, "map")                                                                                                                          \
    X(Matrix4x4f, "Matrix4x4f")                                                                                                            \
    X(MdFour, "MdFour")                                                                                                                    \
    X(ZeruVizorozud, "ZeruVizorozud")                                                                                                      \
    X(MonoScript, "MonoScript")                                                                                                            \
    X(m_ByteSize, "m_ByteSize")                                                                                                            \
    X(m_Curve, "m_Curve")                                                                                                                  \
    X(m_EditorClassIdentifier, "m_EditorClassIdentifier")                                                                                  \
    X(m_EditorHideFlags, "m_EditorHideFlags")                                                                                              \
    X(m_Enabled, "m_Enabled")                                                                                                              \
    X(m_ExtensionPtr, "m_ExtensionPtr")                                                                                                    \
    X(m_GameObject, "m_GameObject")                                                                                                        \
    X(m_Index, "m_Index")                                                                                                                  \
    X(m_IsArray, "m_IsArray")                                                                                                              \
    X(m_IsStatic, "m_IsStatic")                                                                                                            \
    X(m_MetaFlag, "m_MetaFlag")                                                                                                            \
    X(m_Name, "m_Name")                                                                                                                    \
    X(m_ObjectHideFlags, "m_ObjectHideFlags")                                                                                              \
    X(m_PrefabInternal, "m_PrefabInternal")                                                                                                \
    X(m_PrefabParentObject, "m_PrefabParentObject")                                                                                        \
    X(m_Script, "m_Script")                                                                                                                \
    X(m_StaticEditorFlags, "m_StaticEditorFlags")                                                                                          \
    X(m_Type, "m_Type")                                                                                                                    \
    X(m_Version, "m_Version")                                                                                                              \
    X(Object, "Object")                                                                                                                    \
    X(pair, "pair")                                                                                                                        \
    X(PPtr_lt_Component_gt_, "PPtr<Component>")                                                                                            \
    X(PPtr_lt_GameObject_gt_, "PPtr<GameObject>")                                                                                          \
    X(PPtr_lt_Material_gt_, "PPtr<Material>")                                                                                              \
    X(PPtr_lt_ZeruVizorozud_gt_, "PPtr<ZeruVizorozud>")                                                                                    \
    X(PPtr_lt_MonoScript_gt_, "PPtr<MonoScript>")                                                                                          \
    X(PPtr_lt_Object_gt_, "PPtr<Object>")                                                                                                  \
    X(PPtr_lt_Prefab_gt_, "PPtr<Prefab>")                                                                                                  \
    X(PPtr_lt_Sprite_gt_, "PPtr<Sprite>")                                                                                                  \
    X(PPtr_lt_TextAsset_gt_, "PPtr<TextAsset>")                                                                                            \
    X(PPtr_lt_Texture_gt_, "PPtr<Texture>")                                                                                                \
    X(PPtr_lt_Texture2D_gt_, "PPtr<Texture2D>")                                                                                            \
    X(PPtr_lt_Transform_gt_, "PPtr<Transform>")                                                                                            \
    X(Prefab, "Prefab")                                                                                                                    \
    X(Quaternionf, "Quaternionf")                                                                                                          \
    X(Rectf, "Rectf")                                                                                                                      \
    X(RectInt, "RectInt")                                                                                                                  \
    X(RectOffset, "RectOffset")                                                                                                            \
    X(second, "second")                                                                                                                    \
    X(set, "set")                                                                                                                          \
    X(short, "short")                                                                                                                      \
    X(size, "size")                                                                                                                        \
    X(SInt16, "SInt16")                                                                                                                    \
    X(SInt32, "SInt32")                                                                                                                    \
    X(SInt64, "SInt64")                                                                                                                    \
    X(SInt8, "SInt8")                                                                                                                      \
    X(staticvector, "staticvector")                                                                                                        \
    X(string, "string")                                                                                                                    \
    X(TextAsset, "TextAsset")                                                                                                              \
    X(TextMesh, "TextMesh")                                                                                                                \
    X(Texture, "Texture")                                                                                                                  \
    X(Texture2D, "Texture2D")                                                                                                              \
    X(Transform, "Transform")                                                                                                              \
    X(TypelessData, "TypelessData")                                                                                                        \
    X(UInt16, "UInt16")                                                                                                                    \
    X(UInt32, "UInt32")                                                                                                                    \
    X(UInt64, "UInt64")                                                                                                                    \
    X(UInt8, "UInt8")                                                                                                                      \
    X(unsigned_int, "unsigned int")                                                                                                        \
    X(unsigned_long_long, "unsigned long long")                                                                                            \
    X(unsigned_short, "unsigned short")                                                                                                    \
    X(vector, "vector")                                                                                                                    \
    X(Vector2f, "Vector2f")                                                                                                                \
    X(Vector3f, "Vector3f")                                                                                                                \
    X(Vector4f, "Vector4f")                                                                                                                \
    X(m_ScriptingClassIdentifier, "m_ScriptingClassIdentifier")

namespace Orvik
{
namespace CommonString
{
// Start of the buffer and the zero point for stored offsets: a literal's offset is its pointer
// minus this one. "AABB" is at 0, "AnimationClip" at 5 because four letters and a NUL precede it,
// "AnimationCurve" at 19 and "AnimationState" at 34. Lengthening a name would therefore move every
// name after it. The extern matters, since a const pointer at namespace scope would otherwise be
// private to each source file.
extern const char* const BufferBegin;
// One past the final empty string.
extern const char* const BufferEnd;

// Turns each list entry into the declaration of one pointer and ignores the text. The identifier
// is kept apart from the text because some names are not valid C++ identifiers: "Generic Mono" has
// a space and becomes gLiteral_Generic_Mono, and "PPtr<Object>" has angle brackets and becomes
// gLiteral_PPtr_lt_Object_gt_.
#define ORVIK_DECLARE_COMMON_STRING(name, text) extern const char* const gLiteral_##name;
// The source file expands the same list for the buffer's text, for the indices and for the
// definitions of these pointers, so a name entered in the list gets all of them at once and the
// n-th index always belongs to the n-th text. The checks on the buffer's size there stop the build
// when the total length changes. Swapping two names keeps the total and passes those checks,
// although it moves offsets.
ORVIK_COMMON_STRINGS(ORVIK_DECLARE_COMMON_STRING)
#undef ORVIK_DECLARE_COMMON_STRING
extern const char* const gLiteralEmpty;

// Tests where the pointer points, not what it says: a copy of "AABB" held elsewhere gives false,
// and finding its literal takes FindCommonString. A pointer into the middle of a literal gives
// true, so BufferBegin + 1, which reads as "ABB", counts as inside. Text for which this is true
// lies in static storage, so it must not be freed or written to.
inline bool IsInBuffer(const char* text)
{
    // The range is half open. The final empty string, at offset 1042, is still inside, while
    // BufferEnd, at offset 1043, is not. No character is read, so the cost does not depend on the
    // text's length.
    return text >= BufferBegin && text < BufferEnd;
}
} // namespace CommonString
} // namespace Orvik

// Hash index over the buffer so that names equal to a common literal can point
// at the literal instead of allocating.
class CommonStringTable
{
public:
    // An enumerator is a compile-time constant, which the array bound below needs, and it takes no
    // storage and no definition in the source file.
    enum
    {
        // The constructor and FindCommonString both take the hash modulo this number, and they
        // must agree or names would be sought in the wrong bucket. With about a hundred strings a
        // bucket holds five or so on average. For example, "int" hashes to 28756, which leaves 9
        // when divided by 19, and "map" hashes to 29568, which leaves 4. The number shapes the
        // table in memory only and has no effect on the offsets.
        kBucketCount = 19
    };

    // Walks the whole buffer once and files every literal, the final empty string included, under
    // its hash. The text is not copied; entries point into the buffer. Literals are added in
    // buffer order, so if a text ever stood in the list twice, a lookup would find the earlier
    // one. The buckets do not change afterwards, as the only lookup is const.
    CommonStringTable();

    // The buffer's own pointer for text equal to one of its literals, else null.
    // A pointer already inside the buffer is returned as it is.
    const char* FindCommonString(const char* text) const;

    // Run through the callback registered in the source file. It makes the table only when there
    // is none, so a second call leaves the existing table in place. Code that runs before it gets
    // null from GetCommonStringTable and has to allow for that, but the gLiteral_ pointers and
    // IsInBuffer work without the table.
    static void StaticInitialize();
    // Frees the table and its buckets but not the names. Those are in the constant buffer, so a
    // string that was pointed at a literal through FindCommonString stays valid after the table is
    // gone. A pointer to the table itself must not be kept beyond this call.
    static void StaticCleanup();

    // The classic PJW (ELF) hash.
    static uint32_t Hash(const char* text);

private:
    // One literal filed in a bucket. Keeping the hash beside the pointer lets a lookup pass over
    // most of the other names in the bucket by comparing two integers, and strcmp runs only when
    // the hashes are equal. It is still needed then, because different texts can share a hash.
    struct Entry
    {
        // The whole hash, not the bucket number. Hashes 9 and 28 both fall in bucket 9, and this
        // value tells them apart. The hash function clears the top four bits after each character,
        // so the value always fits in 28 bits. The empty string has hash 0 and so lies in bucket
        // 0.
        uint32_t hash;
        // Points at the first character of a literal inside the buffer and owns nothing.
        // FindCommonString returns this very pointer, so two equal names looked up from outside
        // the buffer give the same address, and subtracting BufferBegin from it gives the offset
        // of the name.
        const char* literal;
    };
    // Each bucket lists its literals in buffer order and is searched from the front. The
    // constructor first gives the arrays the string memory label, before anything is added, and at
    // the end trims each to the number of entries it holds, since no more are added later.
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

// The global table; null outside the runtime's initialisation and cleanup.
CommonStringTable* GetCommonStringTable();
