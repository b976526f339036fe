// Physic materials: the setters' checks and messages, the combine codes, the
// stored form, loaded values on their way to the kit, private instances and
// the kit's limit of materials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// A material's fields as a file stores them, the bounciness under either name.
struct StoredPhysicMaterial
{
    // The defaults match what a reset material holds, so a test case states just the field it
    // changes and every other expected value stays 0.6, 0.6, 0 and average.
    std::string name = "Stored";
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    // Picks the name under which Transfer writes bounciness and is not written itself. It has to
    // be set before the tree is generated, because the tree and the bytes both come from Transfer
    // and must agree.
    bool olderBouncinessName = false;
    // Both rules are in the kit's numbering, not the one the getters use: a stored 1 is the kit's
    // minimum and reads back through GetFrictionCombine as 2.
    int frictionCombine = 0;
    int bounceCombine = 0;
    Vector3f frictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    float dynamicFriction2 = 0.0f;
    float staticFriction2 = 0.0f;

    static const char* GetTypeString() { return "PhysicMaterial"; }
    // One function serves both GenerateTree and WriteToBytes, so the described layout and the
    // written bytes keep the same order. The names are what links a value to the field of the real
    // material.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(dynamicFriction, "dynamicFriction");
        transfer.Transfer(staticFriction, "staticFriction");
        transfer.Transfer(bounciness, olderBouncinessName ? "bouncyness" : "bounciness");
        transfer.Transfer(frictionCombine, "frictionCombine");
        transfer.Transfer(bounceCombine, "bounceCombine");
        transfer.Transfer(frictionDirection2, "frictionDirection2");
        transfer.Transfer(dynamicFriction2, "dynamicFriction2");
        transfer.Transfer(staticFriction2, "staticFriction2");
    }
};

// A material made for one test, destroyed at its end.
class ScopedMaterial
{
public:
    // The default name is part of the expected results: the logged messages contain "Mat" and the
    // copied material is checked for it. A test that passes another name must not compare against
    // those texts.
    explicit ScopedMaterial(const char* name = "Mat")
        : material(static_cast<PhysicMaterial*>(Object::Produce(CLASS_PhysicMaterial, 0, kMemBaseObject, kCreateRegistered)))
    {
        // Reset gives the fields their defaults before waking, so the kit material starts from
        // 0.6, 0.6 and 0 instead of whatever a freshly produced object holds.
        material->Reset();
        material->SetName(name);
        // Waking comes last because it creates the kit material, taking over the values set so
        // far. Before this call there is nothing for Kit() to return.
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~ScopedMaterial() { DestroySingleObject(material); }
    // Copying is ruled out because the destructor destroys the material, and two holders of one
    // pointer would destroy it twice.
    ScopedMaterial(const ScopedMaterial&) = delete;
    ScopedMaterial& operator=(const ScopedMaterial&) = delete;
    PhysicMaterial* operator->() const { return material; }
    // Needs a kit material to exist, since the pointer is dereferenced without a check. The test
    // that exhausts the kit's materials therefore works with a plain pointer instead of this
    // class.
    physx::PxMaterial& Kit() const { return *material->GetPxMaterial(); }

    PhysicMaterial* material;
};

class PhysicMaterialTest : public PhysicsStartedTest
{
protected:
    // A member, so it is made anew for every test and outlives the materials that a test body
    // holds as locals.
    ScopedPhysicsManager manager;
};
} // namespace

// Runs one table through member function pointers, each case on a fresh material, and compares
// three results: the getter, the log and the kit's value. Negative friction becomes 0, and
// bounciness is brought into 0 to 1, so 1.5 is stored as 1 and -0.5 as 0.
TEST_F(PhysicMaterialTest, ValuesOutOfRangeAreLoggedAndTheNearestAllowedOneIsUsed)
{
    const float kInfinite = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* field;
        void (PhysicMaterial::*set)(float);
        float (PhysicMaterial::*get)() const;
        // The value handed to the setter, and the one that both the getter and, where the kit has
        // the field, the kit must then report.
        float given, stored;
        // The exact text expected, or nullptr when the value is allowed and nothing may be logged.
        const char* message;
        // The kit's value, or NaN when the kit does not take the field.
        float (physx::PxMaterial::*kit)() const;
    };
    // The messages quote the value as given, not the one stored, with six decimals: -1 appears as
    // -1.000000. Infinity does not go to an upper limit but to 0, just as NaN does.
    const Case cases[] = {
        {"dynamic -1", &PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, -1.0f, 0.0f,
         "Physics material Mat cannot have dynamicFriction = -1.000000", &physx::PxMaterial::getDynamicFriction},
        {"static -2", &PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, -2.0f, 0.0f,
         "Physics material Mat cannot have staticFriction = -2.000000", &physx::PxMaterial::getStaticFriction},
        {"bounciness 1.5", &PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 1.5f, 1.0f,
         "Physics material Mat cannot have bounciness = 1.500000", &physx::PxMaterial::getRestitution},
        {"bounciness -0.5", &PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, -0.5f, 0.0f,
         "Physics material Mat cannot have bounciness = -0.500000", &physx::PxMaterial::getRestitution},
        {"bounciness 0.5", &PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, 0.5f, 0.5f, nullptr,
         &physx::PxMaterial::getRestitution},
        {"dynamic 0.3", &PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, 0.3f, 0.3f, nullptr,
         &physx::PxMaterial::getDynamicFriction},
        {"dynamic2 -1", &PhysicMaterial::SetDynamicFriction2, &PhysicMaterial::GetDynamicFriction2, -1.0f, 0.0f,
         "Physics material Mat cannot have dynamicFriction2 = -1.000000", nullptr},
        {"static2 -1", &PhysicMaterial::SetStaticFriction2, &PhysicMaterial::GetStaticFriction2, -1.0f, 0.0f,
         "Physics material Mat cannot have staticFriction2 = -1.000000", nullptr},
        {"static2 0.9", &PhysicMaterial::SetStaticFriction2, &PhysicMaterial::GetStaticFriction2, 0.9f, 0.9f, nullptr, nullptr},
        // Values that are not finite are logged and stored as 0.
        {"dynamic NaN", &PhysicMaterial::SetDynamicFriction, &PhysicMaterial::GetDynamicFriction, std::nanf(""), 0.0f,
         "Physics material Mat cannot have dynamicFriction = nan", &physx::PxMaterial::getDynamicFriction},
        {"static infinite", &PhysicMaterial::SetStaticFriction, &PhysicMaterial::GetStaticFriction, kInfinite, 0.0f,
         "Physics material Mat cannot have staticFriction = inf", &physx::PxMaterial::getStaticFriction},
        {"bounciness NaN", &PhysicMaterial::SetBounciness, &PhysicMaterial::GetBounciness, std::nanf(""), 0.0f,
         "Physics material Mat cannot have bounciness = nan", &physx::PxMaterial::getRestitution},
        {"dynamic2 infinite", &PhysicMaterial::SetDynamicFriction2, &PhysicMaterial::GetDynamicFriction2, kInfinite, 0.0f,
         "Physics material Mat cannot have dynamicFriction2 = inf", nullptr},
        {"static2 NaN", &PhysicMaterial::SetStaticFriction2, &PhysicMaterial::GetStaticFriction2, std::nanf(""), 0.0f,
         "Physics material Mat cannot have staticFriction2 = nan", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        ScopedMaterial material;
        // Taken before the setter runs, so that for the second-direction frictions, which have no
        // kit getter in the table, the test can show that none of the kit's values moved.
        const KitMaterialValues before = KitMaterialValues::Of(material.Kit());
        // Starts after the material is made, so the count below covers the setter's own messages
        // and not those of creation.
        LogRecorder log;
        (material.material->*c.set)(c.given);
        // Also catches a NaN that slipped through: NaN equals nothing, itself included, so this
        // comparison passes only if the setter replaced it.
        EXPECT_EQ((material.material->*c.get)(), c.stored);
        if (c.message != nullptr)
        {
            // An assertion rather than an expectation, because the next lines index the first
            // entry and must not run on an empty list.
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].message, c.message);
            // The message carries no source file. The kit's own errors do carry one, which is how
            // the test of the material limit tells the two apart.
            EXPECT_EQ(log.Entries()[0].file, "");
        }
        else
        {
            EXPECT_TRUE(log.Entries().empty());
        }
        if (c.kit != nullptr)
        {
            EXPECT_EQ((material.Kit().*c.kit)(), c.stored);
        }
        else
        {
            EXPECT_EQ(KitMaterialValues::Of(material.Kit()), before);
        }
    }
}

// The setters' numbering and the kit's differ in the middle: 1 means multiply and 2 minimum for a
// caller, while the kit has minimum as 1 and multiply as 2. The setter swaps them, the getter
// swaps them back, and a number outside 0 to 3 becomes 0, average.
TEST_F(PhysicMaterialTest, CombineRulesAreStoredAsTheKitNumbersThem)
{
    struct Case
    {
        // The number a caller passes, the one kept in the description, and the one the getter
        // returns. For 1 these are 1, 2 and 1.
        int given, stored, readBack;
        physx::PxCombineMode::Enum kit;
    };
    const Case cases[] = {
        {0, 0, 0, physx::PxCombineMode::eAVERAGE}, {1, 2, 1, physx::PxCombineMode::eMULTIPLY}, {2, 1, 2, physx::PxCombineMode::eMIN},
        {3, 3, 3, physx::PxCombineMode::eMAX},     {7, 0, 0, physx::PxCombineMode::eAVERAGE},  {-1, 0, 0, physx::PxCombineMode::eAVERAGE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        ScopedMaterial material;
        // For the rules 0 to 3 this first sets a different one, 0 giving 3 and 1 giving 2, so the
        // next call has to change the field and cannot pass on a value left from Reset.
        material->SetFrictionCombine(3 - (c.given & 3));
        material->SetFrictionCombine(c.given);
        material->SetBounceCombine(c.given);
        // The description exposes the raw stored number, which the getters hide because they
        // translate it back.
        PhysicMaterial::PhysicMaterialDesc desc;
        material->DumpDesc(desc);
        EXPECT_EQ(desc.frictionCombine, c.stored);
        EXPECT_EQ(desc.bounceCombine, c.stored);
        EXPECT_EQ(material->GetFrictionCombine(), c.readBack);
        EXPECT_EQ(material->GetBounceCombine(), c.readBack);
        EXPECT_EQ(material.Kit().getFrictionCombineMode(), c.kit);
        EXPECT_EQ(material.Kit().getRestitutionCombineMode(), c.kit);
    }
}

TEST_F(PhysicMaterialTest, TheStoredFormFlagsTheThreeValuesAndTheSecondDirection)
{
    ScopedMaterial material;
    TypeTree tree;
    GenerateObjectTree(*material.material, tree);
    std::vector<std::pair<std::string, UInt32>> fields;
    // Visits the direct children of the root, so the vector counts as one field and its components
    // do not appear. The mask drops other flags, which may then change without failing this test.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields.emplace_back(field.Name(), field.GetNode()->m_MetaFlag & (kMetaReferenceDisplay | kTransferUsingFlowMappingStyle));
    // The flags are written as numbers, not through the constants, so a change in the value of
    // either constant also shows here. The comparison covers order as well as names.
    const std::vector<std::pair<std::string, UInt32>> expected = {
        {"m_Name", 0},        {"dynamicFriction", 0x800},       {"staticFriction", 0x800}, {"bounciness", 0x800},  {"frictionCombine", 0},
        {"bounceCombine", 0}, {"frictionDirection2", 0x200000}, {"dynamicFriction2", 0},   {"staticFriction2", 0},
    };
    EXPECT_EQ(fields, expected);

    // Every value survives a write and a read.
    material->SetDynamicFriction(0.1f);
    material->SetStaticFriction(0.2f);
    material->SetBounciness(0.3f);
    material->SetFrictionCombine(1);
    material->SetBounceCombine(2);
    material->SetFrictionDirection2(Vector3f(1.0f, 0.0f, 0.0f));
    material->SetDynamicFriction2(0.4f);
    material->SetStaticFriction2(0.5f);
    // The target has another name and default values, so finding "Mat" and equal descriptions
    // afterwards proves that they came from the bytes.
    ScopedMaterial copy("Copy");
    ReadObjectFromBytes(*copy.material, WriteObjectToBytes(*material.material));
    PhysicMaterial::PhysicMaterialDesc a, b;
    material->DumpDesc(a);
    copy->DumpDesc(b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
    EXPECT_STREQ(copy->GetName(), "Mat");
}

// Loading differs from the setters: the fields keep what the file holds, and the correction is
// made on the way to the kit. A stored friction of -1 reads back as -1 while the kit gets 0, so
// saving again would not alter the data.
TEST_F(PhysicMaterialTest, LoadedValuesReachTheKitCheckedAndStayAsRead)
{
    struct Case
    {
        const char* name;
        // A lambda without captures converts to this plain function pointer. It edits the default
        // record before the tree and the bytes are made.
        void (*store)(StoredPhysicMaterial&);
        // In order: dynamic friction, static friction, restitution, friction combine and bounce
        // combine, as the kit must hold them after correction.
        KitMaterialValues kit;
        // What the getters must return: the numbers exactly as stored, uncorrected, but the
        // combine rule translated to the callers' numbering.
        float dynamicFriction, staticFriction, bounciness;
        int frictionCombine;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the NaN and 3 case the kit gets 0 for the friction and 1 for the bounciness, while the
    // getters give NaN and 3. A stored combine of 9 reaches the kit as average.
    const Case cases[] = {
        {"friction combine 1",
         [](StoredPhysicMaterial& s) { s.frictionCombine = 1; },
         {0.6f, 0.6f, 0.0f, physx::PxCombineMode::eMIN, physx::PxCombineMode::eAVERAGE},
         0.6f,
         0.6f,
         0.0f,
         2},
        {"bouncyness",
         [](StoredPhysicMaterial& s) { s.olderBouncinessName = true, s.bounciness = 0.4f; },
         {0.6f, 0.6f, 0.4f, physx::PxCombineMode::eAVERAGE, physx::PxCombineMode::eAVERAGE},
         0.6f,
         0.6f,
         0.4f,
         0},
        {"friction -1",
         [](StoredPhysicMaterial& s) { s.dynamicFriction = -1.0f, s.staticFriction = -1.0f; },
         {0.0f, 0.0f, 0.0f, physx::PxCombineMode::eAVERAGE, physx::PxCombineMode::eAVERAGE},
         -1.0f,
         -1.0f,
         0.0f,
         0},
        {"friction NaN, bounciness 3",
         [](StoredPhysicMaterial& s) { s.dynamicFriction = std::nanf(""), s.bounciness = 3.0f; },
         {0.0f, 0.6f, 1.0f, physx::PxCombineMode::eAVERAGE, physx::PxCombineMode::eAVERAGE},
         nan,
         0.6f,
         3.0f,
         0},
        {"bounciness NaN, combine 9",
         [](StoredPhysicMaterial& s) { s.bounciness = std::nanf(""), s.bounceCombine = 9; },
         {0.6f, 0.6f, 0.0f, physx::PxCombineMode::eAVERAGE, physx::PxCombineMode::eAVERAGE},
         0.6f,
         0.6f,
         nan,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredPhysicMaterial stored;
        c.store(stored);
        TypeTree tree;
        GenerateTree(stored, tree);
        // Not a ScopedMaterial, because that one would reset and wake the object before the read.
        // Here the order must be produce, read, wake, as it is for an object from disk.
        PhysicMaterial* material =
            static_cast<PhysicMaterial*>(Object::Produce(CLASS_PhysicMaterial, 0, kMemBaseObject, kCreateRegistered));
        LogRecorder log;
        SafeReadObjectFromBytes(*material, tree, WriteToBytes(stored));
        // The kit material is made here from the values just read. Unlike the setters, this step
        // corrects bad values without logging an error, which the next line checks.
        material->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_TRUE(log.Errors().empty());
        ASSERT_NE(material->GetPxMaterial(), nullptr);
        EXPECT_EQ(KitMaterialValues::Of(*material->GetPxMaterial()), c.kit);
        // Plain equality would fail for the cases that expect a stored NaN to come back, so two
        // NaNs count as the same.
        const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        EXPECT_TRUE(same(material->GetDynamicFriction(), c.dynamicFriction));
        EXPECT_TRUE(same(material->GetStaticFriction(), c.staticFriction));
        EXPECT_TRUE(same(material->GetBounciness(), c.bounciness));
        EXPECT_EQ(material->GetFrictionCombine(), c.frictionCombine);
        // Pushed the same way into the kit's first material, and by InitPxMaterial.
        physx::PxMaterial* first = PhysicsManager::GetDefaultPxMaterial();
        material->CopyMaterialToDefault();
        EXPECT_EQ(KitMaterialValues::Of(*first), c.kit);
        // With no default material set, this puts the three numbers back to 0.6, 0.6 and 0. A
        // bounciness of 0.4 seen after the next call can then come only from InitPxMaterial and
        // not from the earlier copy.
        manager->SetupDefaultMaterial();
        material->InitPxMaterial(first);
        EXPECT_EQ(KitMaterialValues::Of(*first), c.kit);
        // The kit's first material is shared, so its numbers are put back before the next case.
        manager->SetupDefaultMaterial();
        EXPECT_TRUE(log.Errors().empty());
        DestroySingleObject(material);
    }
}

TEST_F(PhysicMaterialTest, EachOwnerHasOnePrivateInstance)
{
    ScopedMaterial shared("Ice");
    shared->SetDynamicFriction(0.05f);
    shared->SetBounceCombine(3);
    ScopedMaterial firstOwner("Owner 1"), secondOwner("Owner 2");

    // The given material is not owned by the first owner, so a copy is made that takes its values,
    // gets " (Instance)" after its name and records the owner's instance ID. The shared material
    // itself must stay without an owner.
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(shared.material, *firstOwner.material);
    ASSERT_NE(instance, shared.material);
    EXPECT_STREQ(instance->GetName(), "Ice (Instance)");
    EXPECT_EQ(instance->GetOwner(), firstOwner->GetInstanceID());
    EXPECT_EQ(instance->GetDynamicFriction(), 0.05f);
    EXPECT_EQ(instance->GetBounceCombine(), 3);
    ASSERT_NE(instance->GetPxMaterial(), nullptr);
    EXPECT_EQ(instance->GetPxMaterial()->getDynamicFriction(), 0.05f);
    // Asking again with the instance and its own owner returns the same object. Without this rule,
    // repeated access would pile up copies and lose changes made to the earlier one.
    EXPECT_EQ(PhysicMaterial::GetInstantiatedMaterial(instance, *firstOwner.material), instance);
    PhysicMaterial* other = PhysicMaterial::GetInstantiatedMaterial(shared.material, *secondOwner.material);
    EXPECT_NE(other, instance);
    EXPECT_STREQ(other->GetName(), "Ice (Instance)");
    EXPECT_EQ(other->GetOwner(), secondOwner->GetInstanceID());
    EXPECT_EQ(shared->GetOwner(), 0);
    // The holders destroy just the materials they made, so the instances have to be destroyed by
    // hand.
    DestroySingleObject(other);
    DestroySingleObject(instance);
}

TEST_F(PhysicMaterialTest, WithoutAMaterialTheInstanceHasTheBuiltInDefaults)
{
    // Whatever the project's default material says.
    ScopedMaterial projectDefault("Rubber");
    projectDefault->SetDynamicFriction(0.9f);
    projectDefault->SetBounciness(0.8f);
    // The project default differs from the built-in values on purpose: 0.9 and 0.8 would show up
    // below if the instance were copied from it.
    manager->SetDefaultMaterial(projectDefault.material);
    ScopedMaterial owner("Owner");

    // A null material is accepted and stands for the built-in defaults, under the name "Default".
    // The instance still belongs to the owner and has its own kit material.
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(nullptr, *owner.material);
    EXPECT_STREQ(instance->GetName(), "Default (Instance)");
    EXPECT_EQ(instance->GetOwner(), owner->GetInstanceID());
    EXPECT_EQ(instance->GetDynamicFriction(), 0.6f);
    EXPECT_EQ(instance->GetStaticFriction(), 0.6f);
    EXPECT_EQ(instance->GetBounciness(), 0.0f);
    EXPECT_EQ(instance->GetFrictionCombine(), 0);
    EXPECT_EQ(instance->GetBounceCombine(), 0);
    ASSERT_NE(instance->GetPxMaterial(), nullptr);
    EXPECT_EQ(KitMaterialValues::Of(*instance->GetPxMaterial()),
              (KitMaterialValues{0.6f, 0.6f, 0.0f, physx::PxCombineMode::eAVERAGE, physx::PxCombineMode::eAVERAGE}));
    DestroySingleObject(instance);
    // The manager lives in the fixture and outlasts projectDefault, so the reference is cleared
    // before that material is destroyed.
    manager->SetDefaultMaterial(PPtr<PhysicMaterial>());
}

TEST_F(PhysicMaterialTest, WhenTheKitMakesNoMoreMaterialsWakingLogsAndTheSettersSkipTheKit)
{
    std::vector<physx::PxMaterial*> filling;
    // Creates until the kit returns null, and keeps the pointers, since each one has to be
    // released at the end.
    while (physx::PxMaterial* made = gPhysicsSDK->createMaterial(0.5f, 0.5f, 0.0f))
        filling.push_back(made);
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(CLASS_PhysicMaterial, 0, kMemBaseObject, kCreateRegistered));
    material->Reset();
    {
        // Has its own scope so that the messages of the failed waking do not count in the second
        // recorder, which expects silence.
        LogRecorder log;
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(material->GetPxMaterial(), nullptr);
        // The kit's own refusal, with its file, then the material's message.
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_NE(entries[0].file, "");
        EXPECT_EQ(entries[1].message,
                  "Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.");
        EXPECT_EQ(entries[1].context, material->GetInstanceID());
        EXPECT_EQ(entries[1].file, "");
        EXPECT_NE(entries[1].mode & kError, 0);
    }
    LogRecorder log;
    // Without a kit material the setters must still store their values, and must neither log nor
    // go through the null pointer.
    material->SetDynamicFriction(0.3f);
    material->SetBounciness(0.2f);
    material->SetFrictionCombine(2);
    EXPECT_EQ(material->GetDynamicFriction(), 0.3f);
    EXPECT_EQ(material->GetBounciness(), 0.2f);
    EXPECT_EQ(material->GetFrictionCombine(), 2);
    EXPECT_TRUE(log.Entries().empty());
    DestroySingleObject(material);
    // Gives the places back to the kit. Otherwise no later test using the same kit could create a
    // material.
    for (physx::PxMaterial* made : filling)
        made->release();
}
