// The 2D physics script calls seen from the C# probes of
// Physics2DBindingProbes.cs in the runtime the bindings tests start: the
// table, the query forms, the pair calls, settings, bodies, materials,
// joints, the edge and polygon calls and destroyed receivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/Tests/RegisteredCallChecks.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Runs a method of Physics2DBindingProbes and returns the string it gives back. A null argument
// adds nothing to the call, so the method is invoked without parameters and not with one null
// parameter. The tests compare the text whole, so a probe and its expected string must change
// together.
std::string Probe(const char* method, MonoObject* argument = nullptr)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "Physics2DBindingProbes", method);
    if (argument != nullptr)
        invocation.Arguments().AddObject(argument);
    return MonoStringToCppChecked(invocation.InvokeChecked());
}

// A game object at the position with a unit box, made natively (no wrapper).
BoxCollider2D& NativeBox(const char* name, const Vector3f& position)
{
    // The collider is added to an object that has no body. The caller gets a reference into the
    // live object and must destroy the game object itself, since the fixture keeps no list of what
    // is made here.
    Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.GetTransform().SetPosition(position);
    return *static_cast<BoxCollider2D*>(AddComponent(go, BoxCollider2D::GetClassIDStatic(), nullptr, nullptr));
}

// Keeps state at two levels: the physics module lives for the whole suite, while every test gets a
// settings object of its own. A test can therefore write settings without the next one seeing
// them.
class Physics2DBindingsScripting : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // The module is started only when no interface is published yet, and s_Published remembers
        // it, so that the suite's end takes down just what the suite itself started.
        if (GetIPhysics2D() == nullptr)
        {
            InitializeModule_Physics2D();
            s_Published = true;
        }
        InitializePhysicsManager2D();
    }
    static void TearDownTestSuite()
    {
        if (s_Published)
        {
            CleanupModule_Physics2D();
            // Repeated after the clean-up because the first call ran while the module was still
            // published.
            InitializePhysicsManager2D();
        }
        // The flag is static and outlives the suite, so a repeated run in the same process has to
        // find it false again.
        s_Published = false;
    }

protected:
    static inline bool s_Published = false;

    void SetUp() override
    {
        // The skip comes before the settings object is made. Google Test still runs TearDown after
        // a skip, and the null m_Settings tells it that there is nothing to put back.
        if (GetCommonScriptingClasses().raycastHit2D == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings);
        m_Settings = static_cast<Physics2DSettings*>(Object::Produce(19, 0, kMemBaseObject, kCreateRegistered));
        // The new object takes the context slot before it is awakened, so a lookup of the settings
        // during the awake finds this one.
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_Settings);
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        if (m_Settings == nullptr)
            return;
        // The old pointer goes back first, so the context never points at a destroyed object.
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_PreviousSettings);
        DestroySingleObject(m_Settings);
    }

    Physics2DSettings* m_Settings = nullptr;
    Object* m_PreviousSettings = nullptr;
};
} // namespace

TEST_F(Physics2DBindingsScripting, TheTableRegistersWhatTheAssemblyDeclaresClassByClass)
{
    const RegisteredRun run = ExpectRegisteredAsDeclared(
        {"OrvikEngine.Physics2D",        "OrvikEngine.Rigidbody2D",    "OrvikEngine.Collider2D",        "OrvikEngine.CircleCollider2D",
         "OrvikEngine.BoxCollider2D",    "OrvikEngine.EdgeCollider2D", "OrvikEngine.PolygonCollider2D", "OrvikEngine.Joint2D",
         "OrvikEngine.AnchoredJoint2D",  "OrvikEngine.SpringJoint2D",  "OrvikEngine.DistanceJoint2D",   "OrvikEngine.HingeJoint2D",
         "OrvikEngine.SliderJoint2D",    "OrvikEngine.WheelJoint2D",   "OrvikEngine.PhysicsMaterial2D", "OrvikEngine.ConstantForce2D",
         "OrvikEngine.Effector2D",       "OrvikEngine.AreaEffector2D", "OrvikEngine.PointEffector2D",   "OrvikEngine.PlatformEffector2D",
         "OrvikEngine.SurfaceEffector2D"});
    // The run spans the table entries of the classes listed above. Adding or removing a call on
    // one of them changes this number.
    EXPECT_EQ(264, run.end - run.first);
}

TEST_F(Physics2DBindingsScripting, RaycastHit2DHasTheNativeLayout)
{
    MonoClass* klass = GetCommonScriptingClasses().raycastHit2D;
    // The array element size is the stride between hits. The last field starts at 32 and takes the
    // remaining 8 bytes, 32 + 8 = 40, which holds for 8-byte pointers.
    EXPECT_EQ(40, scripting_class_array_element_size(klass));
    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    scripting_class_get_fields(klass, fields);
    ASSERT_EQ(6u, fields.size());
    // Offsets are taken relative to the first field, because the runtime counts the object header
    // of the boxed struct into them. The size check above must stay fatal, as it guards both this
    // index and the expected array.
    const int base = scripting_field_get_offset(fields[0]);
    const int expected[] = {0, 8, 16, 24, 28, 32};
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(expected[i], scripting_field_get_offset(fields[i]) - base) << scripting_field_get_name(fields[i]);
}

TEST_F(Physics2DBindingsScripting, QueriesFillTheirFormsAndNeverReturnNull)
{
    // The array forms report a miss as an array of length 0, while the single forms report it as
    // null.
    EXPECT_EQ("all-miss RaycastHit2D[] 0;overlap-miss Collider2D[] 0;all 5 b1 b5;nonalloc 2 b1 b2 3.5;"
              "overlap-nonalloc 2 True True;null-arrays 0 0 0;miss null 0;hit b1 1.5 1.5;kept 0 b1 1.5;line null b3;circle null 5;"
              "box b2 3;ray3d b4 1 1;overlaps b5 b3 2 null 5",
              Probe("Queries"));
}

TEST_F(Physics2DBindingsScripting, PairCallsTakeNullAndDestroyedCollidersAsNull)
{
    // The live pair answers True and then False once cleared, which shows that the False answers
    // for null and destroyed colliders are not simply what the calls always return.
    EXPECT_EQ("False False False;ok;False False False False;ok;ok;False False;pair True True;cleared False;layers True False",
              Probe("Pairs"));
}

TEST_F(Physics2DBindingsScripting, SettingsRoundTripAndTheCallbackNamesAreOneSetting)
{
    EXPECT_EQ("delete True;change False;12 1,-3 0.5 False", Probe("Settings"));
    // The probe wrote through the C# properties. Reading the fixture's own object shows that the
    // writes reached the settings in the context: 12 iterations, and the False that the text shows
    // after "change".
    EXPECT_EQ(12, m_Settings->GetVelocityIterations());
    EXPECT_FALSE(m_Settings->GetChangeStopsCallbacks());
}

TEST_F(Physics2DBindingsScripting, BodiesSleepWakeAndMove)
{
    EXPECT_EQ("True/False;False/True;True/False;v 10 awake True;mass 2 Extrapolate 1,2;point 0 2", Probe("Body"));
}

TEST_F(Physics2DBindingsScripting, MaterialsAndConnectedBodies)
{
    EXPECT_EQ("Ice 0.4 0;material True;cleared True;connected True;connected null;motor 90 50", Probe("MaterialAndJoint"));
}

TEST_F(Physics2DBindingsScripting, EdgeAndPolygonCallsRefuseBadInputWithTheirMessages)
{
    // The capture has to exist before the probe runs, since the refusals are logged during the
    // call.
    LogCapture log;
    const std::string seen = Probe("Shapes");
    // Refused input leaves the shape as it was: the edge keeps its 5, and the polygon keeps 2
    // paths with 7 points, 4 + 3. With two paths the valid indices are 0 and 1, so path 2 raises
    // an exception, as does -1.
    EXPECT_EQ("edge 5 4 1 2;refused 5;empty 0 0;paths 2 7 4 3;negative 2 7;ArgumentException[Path 2 does not exist.];"
              "ArgumentException[Path -1 does not exist; negative path index is invalid.];primitive-refused 2 7;primitive 1 6;"
              "ArgumentException[Path -1 does not exist; negative path index is invalid.];NullReferenceException[]",
              seen);
    EXPECT_TRUE(log.Contains("Invalid points assigned to 2D edge collider."));
    EXPECT_TRUE(log.Contains("Cannot create a 2D polygon primitive collider with less than two sides."));
    EXPECT_TRUE(log.Contains("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero."));
    EXPECT_TRUE(log.Contains("A 2D polygon collider cannot have a negative path count."));
}

TEST_F(Physics2DBindingsScripting, DestroyedReceiversRaiseWithAnEmptyMessage)
{
    // The brackets enclose the exception's message, so an empty pair means that it has none.
    const std::string raised = "NullReferenceException[]";
    EXPECT_EQ(raised + ";" + raised + ";" + raised + ";" + raised + ";" + raised + ";" + raised + ";" + raised, Probe("Destroyed"));
}

TEST_F(Physics2DBindingsScripting, QueriesStoreFreshWrappersThatSurviveCollections)
{
    // The centres lie at x 2, 4, 6, 8 and 10, which leaves a gap of 1 between unit boxes. The
    // boxes are made natively, so no C# wrapper exists until the probe asks for one.
    std::vector<Orvik::GameObject*> made;
    for (int i = 1; i <= 5; ++i)
        made.push_back(&NativeBox(("w" + std::to_string(i)).c_str(), Vector3f(2.0f * float(i), 50.0f, 0.0f)).GetGameObject());
    const std::string round = "5/5/5 w1,w1 w2,w2 w3,w3 w4,w4 w5,w5 w1,w2,w3,w4,w5";
    EXPECT_EQ(round + ";" + round + ";" + round, Probe("FreshWrappers"));
    // Left alive, these boxes could turn up in the queries of later tests.
    for (Orvik::GameObject* go : made)
        DestroyObjectHighLevel(go, true);
}

TEST_F(Physics2DBindingsScripting, SharedMaterialOfALoadedFileIsLoadedOnRead)
{
    const std::string folder = MakeTempFolder(GetTestHome(), "material2d");
    const std::string path = AppendPathName(folder, "material2d.assets");
    const std::string previousDirectory = FileSystem::SetCurrentDirectory(folder);
    InitPathNamePersistentManager();
    {
        SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
        PhysicsMaterial2D* written = static_cast<PhysicsMaterial2D*>(Object::Produce(62, 0, kMemBaseObject, kCreateRegistered));
        // Reset comes before the values, because it would otherwise put the defaults back over
        // them.
        written->Reset();
        written->SetName("Rubber");
        written->SetFriction(0.75f);
        writer.AddObject(1, *written);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;
        // With the written object gone, a material found in memory later can only have come from
        // the file.
        DestroySingleObject(written);
    }
    const int materialID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1);
    ASSERT_NE(0, materialID);
    // The ID is known but nothing is loaded yet. Without this check the read below could succeed
    // on an object that was already there.
    ASSERT_EQ(nullptr, Object::IDToPointer(materialID));
    BoxCollider2D& box = NativeBox("loaded material", Vector3f(0.0f, 80.0f, 0.0f));
    // The box refers to the material by instance ID alone, so it can be assigned while the
    // material is still on disk.
    box.SetMaterial(PPtr<PhysicsMaterial2D>(materialID));
    EXPECT_EQ("Rubber 0.75", Probe("SharedMaterialName", Scripting::ScriptingWrapperFor(&box)));
    EXPECT_NE(nullptr, Object::IDToPointer(materialID));
    DestroyObjectHighLevel(&box.GetGameObject(), true);
    // The box only refers to the material, so the loaded object is destroyed on its own, while the
    // persistent manager still exists.
    if (Object* loaded = Object::IDToPointer(materialID))
        DestroySingleObject(loaded);
    CleanupPersistentManager();
    FileSystem::SetCurrentDirectory(previousDirectory);
}

// Edge and polygon colliders have no entry here. Their calls are covered by the probe for shapes.
TEST_F(Physics2DBindingsScripting, EverySettablePropertyReadsBackWhatWasWritten)
{
    // Per class: the properties written and read back (struct and object
    // properties have their own tests), with no mismatch after the count.
    EXPECT_EQ("Physics2D:18;CircleCollider2D:4;BoxCollider2D:4;SpringJoint2D:6;DistanceJoint2D:5;HingeJoint2D:5;SliderJoint2D:6;"
              "WheelJoint2D:4;ConstantForce2D:3;AreaEffector2D:7;PointEffector2D:9;PlatformEffector2D:5;SurfaceEffector2D:3;"
              "Rigidbody2D:16;PhysicsMaterial2D:2",
              Probe("RoundTrips"));
}
