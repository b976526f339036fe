// The whole class table, as the player's start-up registers it: every
// library's classes, the statically linked modules' and the placeholder rows
// of the classes still to come.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Export/StaticModules.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Testing/EngineClasses.h"

namespace
{
// Checks the class registry against one fixed table of expected classes. Each test first registers
// the start-up classes through RegisterEngineClassesOnce, then asks Object's static lookups and
// compares the answers with the rows. Expected derivation comes from walking the table's own base
// IDs with FindRow and TableDerivesFrom, so the registry is not checked against itself. The
// registry is shared by the whole process, which is why no test relies on another having filled
// it.
struct ClassRow
{
    // IDs have gaps, for example no row has 7, so a row is found by searching and never by using
    // the ID as an index.
    int classID;
    const char* name;
    // Object alone has -1, and no row has that ID, so a walk up the bases ends after Object.
    int baseClassID; // -1: none
    // Chooses the production check for the row: true expects Produce to return null, false expects
    // a factory in the RTTI.
    bool isAbstract;
    bool isSealed;
};

// The fixed class table: these IDs, names and bases are stored in game files.
const ClassRow kClassTable[] = {
    {0, "Object", -1, true, false},
    {1, "GameObject", 18, false, false},
    {2, "Component", 18, false, false},
    {3, "LevelGameManager", 9, true, false},
    {4, "Transform", 2, false, false},
    {5, "TimeManager", 6, false, false},
    {6, "GlobalGameManager", 9, true, false},
    {8, "Behaviour", 2, true, false},
    {9, "GameManager", 0, true, false},
    {11, "AudioManager", 6, false, false},
    {12, "ParticleAnimator", 2, false, false},
    {13, "InputManager", 6, false, false},
    {15, "EllipsoidParticleEmitter", 88, false, false},
    {18, "EditorExtension", 0, false, false},
    {19, "Physics2DSettings", 6, false, false},
    {20, "Camera", 8, false, true},
    {21, "Material", 130, false, false},
    {23, "MeshRenderer", 25, false, true},
    {25, "Renderer", 2, true, false},
    {26, "ParticleRenderer", 25, false, false},
    {27, "Texture", 130, true, false},
    {28, "Texture2D", 27, false, false},
    {29, "SceneSettings", 3, false, false},
    {30, "GraphicsSettings", 6, false, false},
    {33, "MeshFilter", 2, false, false},
    {41, "OcclusionPortal", 2, false, false},
    {43, "Mesh", 130, false, false},
    {45, "Skybox", 8, false, false},
    {47, "QualitySettings", 6, false, false},
    {48, "Shader", 49, false, false},
    {49, "TextAsset", 130, false, false},
    {50, "Rigidbody2D", 2, false, true},
    {53, "Collider2D", 8, true, false},
    {54, "Rigidbody", 2, false, true},
    {55, "PhysicsManager", 6, false, false},
    {56, "Collider", 2, true, false},
    {57, "Joint", 2, true, false},
    {58, "CircleCollider2D", 53, false, true},
    {59, "HingeJoint", 57, false, true},
    {60, "PolygonCollider2D", 53, false, true},
    {61, "BoxCollider2D", 53, false, true},
    {62, "PhysicsMaterial2D", 130, false, false},
    {64, "MeshCollider", 56, false, true},
    {65, "BoxCollider", 56, false, true},
    {68, "EdgeCollider2D", 53, false, true},
    {72, "ComputeShader", 130, false, false},
    {74, "AnimationClip", 207, false, false},
    {75, "ConstantForce", 8, false, false},
    {76, "WorldParticleCollider", 2, false, false},
    {78, "TagManager", 6, false, false},
    {81, "AudioListener", 180, false, false},
    {82, "AudioSource", 180, false, false},
    {83, "AudioClip", 271, false, false},
    {84, "RenderTexture", 27, false, false},
    {87, "MeshParticleEmitter", 88, false, false},
    {88, "ParticleEmitter", 2, true, false},
    {89, "Cubemap", 28, false, false},
    {90, "Avatar", 130, false, false},
    {91, "AnimatorController", 93, false, false},
    {92, "GUILayer", 8, false, false},
    {93, "RuntimeAnimatorController", 130, true, false},
    {94, "ScriptMapper", 6, false, false},
    {95, "Animator", 8, false, false},
    {96, "TrailRenderer", 25, false, false},
    {98, "DelayedCallManager", 6, false, false},
    {102, "TextMesh", 2, false, false},
    {104, "RenderSettings", 3, false, false},
    {108, "Light", 8, false, true},
    {109, "CGProgram", 49, false, false},
    {111, "Animation", 8, false, true},
    {114, "ZeruVizorozud", 8, false, true},
    {115, "MonoScript", 49, false, false},
    {116, "MonoManager", 6, false, false},
    {117, "Texture3D", 27, false, false},
    {119, "Projector", 8, false, false},
    {120, "LineRenderer", 25, false, false},
    {121, "Flare", 130, false, false},
    {122, "Halo", 8, false, false},
    {123, "LensFlare", 8, false, false},
    {124, "FlareLayer", 8, false, false},
    {125, "HaloLayer", 8, false, false},
    {126, "NavMeshAreas", 6, false, false},
    {127, "HaloManager", 3, false, false},
    {128, "Font", 130, false, false},
    {129, "PlayerSettings", 6, false, false},
    {130, "NamedObject", 18, true, false},
    {131, "GUITexture", 133, false, false},
    {132, "GUIText", 133, false, false},
    {133, "GUIElement", 8, true, false},
    {134, "PhysicMaterial", 130, false, false},
    {135, "SphereCollider", 56, false, true},
    {136, "CapsuleCollider", 56, false, true},
    {137, "SkinnedMeshRenderer", 25, false, false},
    {138, "FixedJoint", 57, false, true},
    {141, "BuildSettings", 6, false, false},
    {142, "AssetBundle", 130, false, false},
    {143, "CharacterController", 56, false, true},
    {144, "CharacterJoint", 57, false, true},
    {145, "SpringJoint", 57, false, true},
    {146, "WheelCollider", 56, false, true},
    {147, "ResourceManager", 6, false, false},
    {148, "NetworkView", 8, false, false},
    {149, "NetworkManager", 6, false, false},
    {150, "PreloadData", 130, false, false},
    {152, "MovieTexture", 237, false, false},
    {153, "ConfigurableJoint", 57, false, true},
    {154, "TerrainCollider", 56, false, false},
    {155, "MasterServerInterface", 6, false, false},
    {156, "TerrainData", 130, false, false},
    {157, "LightmapSettings", 3, false, false},
    {158, "WebCamTexture", 27, false, false},
    {164, "AudioReverbFilter", 181, false, false},
    {165, "AudioHighPassFilter", 181, false, false},
    {166, "AudioChorusFilter", 181, false, false},
    {167, "AudioReverbZone", 8, false, false},
    {168, "AudioEchoFilter", 181, false, false},
    {169, "AudioLowPassFilter", 181, false, false},
    {170, "AudioDistortionFilter", 181, false, false},
    {171, "SparseTexture", 27, false, false},
    {180, "AudioBehaviour", 8, true, false},
    {181, "AudioFilter", 8, true, false},
    {182, "WindZone", 8, false, false},
    {183, "Cloth", 8, false, true},
    {184, "SubstanceArchive", 130, false, false},
    {185, "ProceduralMaterial", 21, false, false},
    {186, "ProceduralTexture", 27, false, false},
    {191, "OffMeshLink", 8, false, false},
    {192, "OcclusionArea", 2, false, false},
    {193, "Tree", 2, false, true},
    {194, "NavMeshObsolete", 130, false, false},
    {195, "NavMeshAgent", 8, false, false},
    {196, "NavMeshSettings", 3, false, false},
    {198, "ParticleSystem", 2, false, false},
    {199, "ParticleSystemRenderer", 25, false, false},
    {200, "ShaderVariantCollection", 130, false, false},
    {205, "LODGroup", 2, false, false},
    {207, "Motion", 130, true, false},
    {208, "NavMeshObstacle", 8, false, false},
    {212, "SpriteRenderer", 25, false, true},
    {213, "Sprite", 130, false, false},
    {215, "ReflectionProbe", 8, false, true},
    {218, "Terrain", 8, false, false},
    {220, "LightProbeGroup", 8, false, false},
    {221, "AnimatorOverrideController", 93, false, false},
    {222, "CanvasRenderer", 2, false, true},
    {223, "Canvas", 8, false, true},
    {224, "RectTransform", 4, false, true},
    {225, "CanvasGroup", 8, false, true},
    {226, "BillboardAsset", 130, false, false},
    {227, "BillboardRenderer", 25, false, true},
    {228, "SpeedTreeWindAsset", 130, false, false},
    {229, "AnchoredJoint2D", 230, true, false},
    {230, "Joint2D", 8, true, false},
    {231, "SpringJoint2D", 229, false, true},
    {232, "DistanceJoint2D", 229, false, true},
    {233, "HingeJoint2D", 229, false, true},
    {234, "SliderJoint2D", 229, false, true},
    {235, "WheelJoint2D", 229, false, true},
    {237, "BaseVideoTexture", 27, true, false},
    {238, "NavMeshData", 130, false, false},
    {240, "AudioMixer", 130, false, false},
    {246, "PhysicsUpdateBehaviour2D", 8, true, false},
    {247, "ConstantForce2D", 246, false, true},
    {248, "Effector2D", 8, true, false},
    {249, "AreaEffector2D", 248, false, true},
    {250, "PointEffector2D", 248, false, true},
    {251, "PlatformEffector2D", 248, false, true},
    {252, "SurfaceEffector2D", 248, false, true},
    {258, "LightProbes", 130, false, false},
    {271, "SampleClip", 130, false, false},
    {272, "AudioMixerSnapshot", 130, false, false},
    {273, "AudioMixerGroup", 130, false, false},
    {280, "NScreenBridge", 0, false, false},
    {290, "AssetBundleManifest", 130, false, false},
    {300, "RuntimeInitializeOnLoadManager", 6, false, false},
};

// Linear search by ID. The returned pointer refers into the constant table, so callers may keep it
// and must not free it.
const ClassRow* FindRow(int classID)
{
    for (const ClassRow& row : kClassTable)
    {
        if (row.classID == classID)
            return &row;
    }
    // Reached for an ID without a row. The -1 above Object lands here too, which is what ends the
    // loop in TableDerivesFrom.
    return nullptr;
}

// The player's start: the module table handed over, then every class.
void RegisterStartupClasses()
{
    ProvideStaticallyLinkedModules();
    RegisterAllClasses();
}

// Derivation computed from the table alone, independently of the registry.
bool TableDerivesFrom(int derived, int base)
{
    // The walk starts at the derived class itself, so a class counts as derived from itself. For
    // 224 against 2 it visits 224, 4, 2 and answers true; for 224 against 8 it visits 224, 4, 2,
    // 18, 0, then finds no row for -1 and answers false. A cycle among the base IDs would keep it
    // from ending.
    for (const ClassRow* row = FindRow(derived); row != nullptr; row = FindRow(row->baseClassID))
    {
        if (row->classID == base)
            return true;
    }
    // An ID without a row gets here without entering the loop, so an unknown class derives from
    // nothing, not even from itself.
    return false;
}
} // namespace

// Compares the rows field by field and then the totals, so both a missing class and an extra one
// fail.
TEST(ClassRegistry, RegistersTheWholeClassTable)
{
    RegisterEngineClassesOnce(RegisterStartupClasses);
    for (const ClassRow& row : kClassTable)
    {
        // Adds the class name to failures inside the loop, where most of the checks do not say
        // which row they belong to.
        SCOPED_TRACE(row.name);
        const Object::RTTI* rtti = Object::ClassIDToRTTI(row.classID);
        // Fatal, because the lines below dereference the pointer. It ends the whole test, so the
        // rows after a missing class are not looked at.
        ASSERT_NE(rtti, nullptr);
        EXPECT_EQ(rtti->classID, row.classID);
        EXPECT_STREQ(rtti->className, row.name);
        // The registry links to the base by pointer and the table by ID, so a null base is turned
        // into the table's -1. For Camera (20) the pointer must lead to 8, for Object it must be
        // null.
        EXPECT_EQ(rtti->base != nullptr ? rtti->base->classID : -1, row.baseClassID);
        EXPECT_EQ(rtti->isAbstract, row.isAbstract);
        EXPECT_EQ(rtti->isSealed, row.isSealed);
        // The same flag asked for by ID, which must agree with the one read from the RTTI.
        EXPECT_EQ(Object::IsClassIDSealed(row.classID), row.isSealed);
        // Together with the next line this is a round trip, so a name can belong to one ID only:
        // if two rows shared a name, the lookup could return just one of the IDs and the other row
        // would fail.
        EXPECT_EQ(Object::StringToClassID(row.name), row.classID);
        EXPECT_STREQ(Object::ClassIDToString(row.classID), row.name);
        // Concrete classes can be produced; abstract ones and Object cannot.
        if (row.isAbstract)
            EXPECT_EQ(Object::Produce(row.classID, 0, kMemBaseObject, kCreateRegistered), nullptr);
        else
            EXPECT_NE(rtti->factory, nullptr);
    }

    // Nothing but the table is registered.
    std::vector<int> all;
    // Passing false keeps abstract classes in the list, and the base itself is listed as well;
    // both are needed for the total to match a table that has rows for Object and the abstract
    // classes.
    Object::FindAllDerivedClasses(CLASS_Object, &all, false);
    // The loop has already found each row in the registry, so an equal count leaves no room for a
    // class without a row.
    EXPECT_EQ(all.size(), sizeof(kClassTable) / sizeof(kClassTable[0]));
}

// Pins down the answers at the edges: a failed name lookup gives -1, while an unknown ID gives an
// empty string, a null RTTI or 0, depending on the question.
TEST(ClassRegistry, NameLookups)
{
    RegisterEngineClassesOnce(RegisterStartupClasses);
    EXPECT_EQ(Object::StringToClassID("Transform"), 4);
    EXPECT_EQ(Object::StringToClassID(std::string("Transform")), 4);
    // The plain lookup is case-sensitive; only the variant below accepts another case.
    EXPECT_EQ(Object::StringToClassID("transform"), -1);
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("transform"), 4);
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("RECTTRANSFORM"), 224);
    // One letter short: a prefix of a registered name must not match.
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("Transfor"), -1);
    // The string is 11 characters long: 9 letters, a null character and an x. A comparison that
    // stopped at the null would see "Transform" and wrongly answer 4.
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive(std::string("Transform\0x", 11)), -1);
    EXPECT_EQ(Object::StringToClassID("NoSuchClass"), -1);

    // Three kinds of unknown ID: 7 is a gap between 6 and 8, -5 is negative and 100000 lies far
    // above the highest ID, 300. The result is an empty string and not null, so callers can print
    // it.
    EXPECT_STREQ(Object::ClassIDToString(7), "");
    EXPECT_STREQ(Object::ClassIDToString(-5), "");
    EXPECT_STREQ(Object::ClassIDToString(100000), "");
    EXPECT_EQ(Object::ClassIDToRTTI(7), nullptr);
    // Object has no base, yet the answer is 0 and not the table's -1. The unknown ID 7 gives 0 as
    // well, so a 0 does not tell a caller whether the class exists.
    EXPECT_EQ(Object::GetSuperClassID(0), 0);
    EXPECT_EQ(Object::GetSuperClassID(7), 0);
    EXPECT_EQ(Object::GetSuperClassID(224), 4);
    EXPECT_FALSE(Object::IsClassIDSealed(7));
}

// Compares whole lists for several bases, with and without abstract classes, so the order of the
// result counts as well as its content.
TEST(ClassRegistry, FindAllDerivedClassesFollowsTheTable)
{
    RegisterEngineClassesOnce(RegisterStartupClasses);
    for (int base : {CLASS_Behaviour, CLASS_Component, CLASS_NamedObject, CLASS_Collider2D, CLASS_Transform})
    {
        for (bool onlyNonAbstract : {false, true})
        {
            std::vector<int> expected;
            for (const ClassRow& row : kClassTable)
            {
                // The base passes this test too, unless it is abstract and only concrete classes
                // are wanted. For Collider2D the lists are 53, 58, 60, 61, 68 and, without
                // abstract classes, 58, 60, 61, 68.
                if (TableDerivesFrom(row.classID, base) && !(onlyNonAbstract && row.isAbstract))
                    expected.push_back(row.classID);
            }
            // The registry has to deliver ascending IDs. Sorting here means the order of the rows
            // in the table does not matter.
            std::sort(expected.begin(), expected.end());

            std::vector<int> found{-7}; // appended to, never cleared
            Object::FindAllDerivedClasses(base, &found, onlyNonAbstract);
            // Reading front() of an empty vector is undefined, so an empty list must end the test
            // here.
            ASSERT_FALSE(found.empty());
            EXPECT_EQ(found.front(), -7);
            // Drops the marker, leaving what the call appended to be compared.
            found.erase(found.begin());
            EXPECT_EQ(found, expected) << "base " << base << " onlyNonAbstract " << onlyNonAbstract;
        }
    }

    std::vector<int> behaviours;
    Object::FindAllDerivedClasses(CLASS_Behaviour, &behaviours, false);
    ASSERT_FALSE(behaviours.empty());
    // 8 is the lowest ID among Behaviour and its descendants, so in ascending order it comes
    // first.
    EXPECT_EQ(behaviours.front(), CLASS_Behaviour);
    // Needed because the call appends: Behaviour from the first list would still be there and
    // break the count of 0 below.
    behaviours.clear();
    Object::FindAllDerivedClasses(CLASS_Behaviour, &behaviours, true);
    EXPECT_EQ(std::count(behaviours.begin(), behaviours.end(), CLASS_Behaviour), 0);
    // Abstract classes below the base are left out as well, not only the base itself.
    EXPECT_EQ(std::count(behaviours.begin(), behaviours.end(), CLASS_Collider2D), 0);
    EXPECT_EQ(std::count(behaviours.begin(), behaviours.end(), CLASS_Camera), 1);
}

// Tries every ordered pair of rows, including each class with itself, for which both sides must
// answer true.
TEST(ClassRegistry, DerivedFromMatrixMatchesTheTable)
{
    RegisterEngineClassesOnce(RegisterStartupClasses);
    for (const ClassRow& derived : kClassTable)
    {
        for (const ClassRow& base : kClassTable)
        {
            // Fatal on purpose of size: the pairs number in the tens of thousands, and one wrong
            // base could otherwise print a long run of failures.
            ASSERT_EQ(Object::IsDerivedFromClassID(derived.classID, base.classID), TableDerivesFrom(derived.classID, base.classID))
                << derived.name << " / " << base.name;
        }
    }
    EXPECT_TRUE(Object::IsDerivedFromClassID(CLASS_RectTransform, CLASS_Transform));
    EXPECT_FALSE(Object::IsDerivedFromClassID(CLASS_Transform, CLASS_RectTransform));
}

// The pairs put an unusable ID on either side, from just past the highest one (301) to the limits
// of int. The pair 7, 7 shows that equal IDs are not enough: a class must be registered to derive
// from itself.
TEST(ClassRegistry, DerivedFromAnswersFalseOutsideTheMatrix)
{
    RegisterEngineClassesOnce(RegisterStartupClasses);
    // Class IDs come from files: nothing outside the matrix may be indexed.
    const int cases[][2] = {{-1, 0}, {0, -1}, {301, 0}, {0, 301}, {2047, 2}, {INT_MAX, 0}, {INT_MIN, 0}, {4, INT_MIN}, {7, 7}};
    for (const auto& c : cases)
        EXPECT_FALSE(Object::IsDerivedFromClassID(c[0], c[1])) << c[0] << " / " << c[1];
}
