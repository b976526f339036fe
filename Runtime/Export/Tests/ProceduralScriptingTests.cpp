// Procedural materials and textures seen from the C# probes of
// ProceduralProbes.cs in the runtime the bindings tests start, against the
// engine's own values; the procedural system is the test's own, stepped here.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/SubstanceTestSupport.h"

using namespace substancefixture;

namespace
{
// A probe's arguments: the objects' wrappers, then the text when there is
// one, the ints and the booleans.
struct ProbeArgs
{
    // Takes braces directly in a call, as in {{&material}, {1}}. The text comes last here although
    // it is passed to the probe right after the objects, so that the calls without one can leave
    // it out. It is copied, so the caller's pointer need not stay valid, and hasText keeps an
    // empty text apart from none.
    ProbeArgs(std::vector<Object*> o, std::vector<int> i = {}, std::vector<bool> b = {}, const char* t = nullptr)
        : objects(std::move(o)), ints(std::move(i)), bools(std::move(b)), text(t != nullptr ? t : ""), hasText(t != nullptr)
    {
    }
    std::vector<Object*> objects;
    std::vector<int> ints;
    std::vector<bool> bools;
    std::string text;
    bool hasText;
};

MonoObject* CallProceduralProbe(const char* method, const ProbeArgs& args)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "ProceduralProbes", method);
    // The tests hand over engine objects, and the script object of each is looked up here at the
    // moment of the call.
    for (Object* object : args.objects)
        invocation.Arguments().AddObject(Scripting::ScriptingWrapperFor(object));
    if (args.hasText)
        invocation.Arguments().AddString(args.text);
    for (int value : args.ints)
        invocation.Arguments().AddInt(value);
    for (bool value : args.bools)
        invocation.Arguments().AddBoolean(value);
    return invocation.InvokeChecked();
}

std::string ProbeText(const char* method, const ProbeArgs& args)
{
    return MonoStringToCppChecked(CallProceduralProbe(method, args));
}

// A probe that returns nothing counts as false, so where false is expected this does not tell the
// two apart.
bool ProbeBool(const char* method, const ProbeArgs& args)
{
    MonoObject* boxed = CallProceduralProbe(method, args);
    return boxed != nullptr && *static_cast<bool*>(scripting_object_unbox(boxed));
}

class ProceduralScripting : public ManagedRuntimeTest
{
protected:
    // The processor usage is static and shared by all materials. Tests here set it to 3 and to 2,
    // which would carry over into the next one.
    void TearDown() override { ProceduralMaterial::SetProceduralProcessorUsage(1); }
    SubstanceSystem& system() { return *scoped.system; }

    // The fixture's graph with an enumeration "mode" (items 1, 2, 3) and a
    // switch "flag"; its two textures are named "first" and "second".
    ProceduralMaterial& Wall(bool linked = false)
    {
        // The solid texture comes first and the checker second, matching the order of the UIDs
        // handed to Material below, so "first" is the solid one and "second" the checker.
        packagewriter::Graph graph = WallGraph("wall");
        graph.inputs.push_back({106, 4, "mode", {2, 0, 0, 0}});
        graph.inputs.push_back({107, 0, "flag", {0, 0, 0, 0}});
        SubstanceArchive& package = fixture.Package({graph});
        ProceduralMaterial& material = fixture.Material(package, graph, {kSolidUID, kCheckerUID});
        // The graph's entry has no place for a list of items, so the input is made an enumeration
        // here, on the finished material. Its start value 2 is the item "two".
        SubstanceInput* mode = material.FindSubstanceInput("mode");
        mode->type = kSubstanceInputTypeEnumeration;
        mode->enumValues = {{1, "one"}, {2, "two"}, {3, "three"}};
        material.GetTexturePointers()[0]->SetName("first");
        material.GetTexturePointers()[1]->SetName("second");
        // Decides how a set value travels. With a kit handle it is queued and shows after
        // Generate, without one it is applied at once. Tests of the queue ask for the handle, the
        // others read their values back directly.
        if (linked)
        {
            PackBatch({&material});
            EXPECT_NE(nullptr, material.GetSubstanceHandle());
        }
        return material;
    }
    // Runs the system's threaded step and then its main step, both on the test's thread, so that
    // nothing depends on timing. Queued inputs reach the material during this call and not before.
    void Generate()
    {
        system().UpdateThreaded();
        system().Update(false);
    }

    // Members are destroyed from the last to the first: the upload devices, then the system, then
    // the fixture that made the packages and materials. Changing their order changes which of them
    // outlives the others.
    SubstanceFixture fixture;
    ScopedSubstanceSystem scoped{false};
    UploadDeviceScope devices;
};

TEST_F(ProceduralScripting, DescriptionsCarryEveryFieldAndEmptyListsAsEmptyArrays)
{
    ProceduralMaterial& bare = fixture.Material(fixture.Package({WallGraph("bare")}), WallGraph("bare"), {kSolidUID});
    // With the inputs gone the probe must still get an array it can count. A null in its place
    // would raise instead of answering "count 0".
    bare.GetSubstanceInputs().clear();
    EXPECT_EQ("count 0", ProbeText("Descriptions", {{&bare}}));

    ProceduralMaterial& material = Wall();
    std::vector<SubstanceInput>& inputs = material.GetSubstanceInputs();
    // Keeps two of the graph's inputs and overwrites the fields that the probe prints. The
    // references taken below stay valid because the vector is not resized again.
    inputs.resize(2);
    SubstanceInput& ranged = inputs[0];
    ranged.name = "tint";
    ranged.label = "Tint colour";
    ranged.group = "Look";
    ranged.type = 5;
    ranged.flags = kSubstanceInputClamped | kSubstanceInputModified;
    ranged.minimum = 0.0f;
    ranged.maximum = 1.0f;
    ranged.step = 0.25f;
    // One input has component labels and no items, the other has items and no labels. The lists at
    // the end of each entry are printed with their length, so "0:" shows an empty array on each
    // side once.
    ranged.componentLabels = {"R", "G", "B", "A"};
    SubstanceInput& listed = inputs[1];
    listed.name = "mode";
    listed.label = "";
    listed.group = "";
    listed.type = kSubstanceInputTypeEnumeration;
    // Every flag but the range bit.
    listed.flags = ~static_cast<uint32_t>(kSubstanceInputClamped);
    listed.minimum = -2.5f;
    listed.maximum = 7.0f;
    listed.step = 0.0f;
    listed.enumValues = {{1, "one"}, {2, "two"}, {3, "three"}};
    // The fields of an entry are name, label, group, type, range switch, limits with step, items
    // and component labels. The second one answers False for the range with all the other bits
    // set, so the getter looks at that one bit, and its limits of -2.5 and 7 are passed on all the
    // same.
    EXPECT_EQ("count 2;tint|Tint colour|Look|5|True|0 1 0.25|0:|4:R,G,B,A;mode|||7|False|-2.5 7 0|3:one,two,three|0:",
              ProbeText("Descriptions", {{&material}}));
}

TEST_F(ProceduralScripting, GettersAnswerTheEngineValues)
{
    ProceduralMaterial& material = Wall();
    material.FindSubstanceInput("tint")->value = Value(0.25f, 0.5f, 0.75f, 1.0f);
    material.FindSubstanceInput("scale")->value = Value(3.0f);
    // The engine stores the item's value, the script gets its index. Value 3 is the last of the
    // items 1, 2 and 3, so the probe answers "enum 2".
    material.FindSubstanceInput("mode")->value = Value(3.0f);
    material.FindSubstanceInput("flag")->value = Value(1.0f);
    material.CacheSubstanceProperty("tint", true);
    material.SetProceduralMemoryBudget(1);
    material.SetAnimationUpdateRate(17);
    material.SetLoadingBehavior(kProceduralLoadQueuedCached);
    material.SetFlag(kProceduralReadable);
    ProceduralMaterial::SetProceduralProcessorUsage(3);
    // Whether cached data is available is asked of the engine and put into the expected text, so
    // this checks that the two sides agree and not which answer is right.
    EXPECT_EQ("has True False;bool True False;float 3 0;vector 0.25 0.5 0.75 1;color 0.25 0.5 0.75 1;enum 2;cached True False;"
              "cacheSize 2;rate 17;processing False;cachedData " +
                  std::string(material.IsCachedDataAvailable() ? "True" : "False") +
                  ";behavior 4;readable True;supported True;usage 3;textures ProceduralTexture:0,ProceduralTexture:0;byName True True;"
                  "owner True",
              ProbeText("Getters", {{&material}}));
    EXPECT_EQ(material.GetPreset(), ProbeText("Preset", {{&material}}));
}

TEST_F(ProceduralScripting, InputNamesOfAnyLengthOrAlphabetReachTheirOwnInput)
{
    // Without kit handle the values are applied at once. Names sharing a
    // long prefix, and names beyond ASCII differing in one letter.
    ProceduralMaterial& material = Wall();
    // The lengths 63, 64, 65 and 200 lie around 64, so a name cut off at such a size would meet
    // another one of the list. The later names differ in or after bytes beyond ASCII. One literal
    // is split before its "e" because a hex escape takes in every hex digit that follows, and "e"
    // is one.
    const std::vector<std::string> names = {std::string(63, 'n'),
                                            std::string(64, 'n'),
                                            std::string(65, 'n'),
                                            std::string(200, 'n'),
                                            "gr\xC3\xB6\xC3\x9F"
                                            "e",
                                            "gr\xC3\xB6sse",
                                            "h\xC3\xB6he",
                                            "h\xC3\xB6he\xE2\x82\xAC"};
    for (const std::string& name : names)
    {
        SubstanceInput input;
        input.name = name.c_str();
        material.GetSubstanceInputs().push_back(input);
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        // The values start at 1, so none equals the 0 of an input that was never reached.
        MonoObject* boxed = CallProceduralProbe("SetNamedFloat", ProbeArgs({&material}, {static_cast<int>(i) + 1}, {}, names[i].c_str()));
        ASSERT_NE(nullptr, boxed) << names[i];
        EXPECT_EQ(static_cast<float>(i + 1), *static_cast<float*>(scripting_object_unbox(boxed))) << names[i];
    }
    // A second pass once all the names are set. If two names led to the same input, each would
    // still read back correctly right after its own call, but here the earlier one would hold the
    // later one's value.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(static_cast<float>(i + 1), material.FindSubstanceInput(names[i])->value.scalar[0]) << names[i];
}

TEST_F(ProceduralScripting, QueuedInputsAndPresetsReachTheMaterialThroughItsRebuild)
{
    ProceduralMaterial& material = Wall(true);
    CallProceduralProbe("SetInputs", {{&material}, {0}});
    // The material is linked, so the inputs are only queued at this point and the checks of their
    // values have to wait for Generate.
    EXPECT_TRUE(material.IsProcessing());
    Generate();
    EXPECT_TRUE(material.GetSubstanceBoolean("flag"));
    EXPECT_EQ(5.0f, material.GetSubstanceFloat("scale"));
    // An index again, so this is the third item, "three".
    EXPECT_EQ(2, material.GetSubstanceEnum("mode"));
    const ColorRGBAf color = material.GetSubstanceColor("tint");
    // Eighths are exact in binary, so the floats can be compared for equality here and for the
    // vector below.
    EXPECT_EQ((std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f}), (std::vector<float>{color.r, color.g, color.b, color.a}));

    CallProceduralProbe("SetInputs", {{&material}, {1}});
    Generate();
    const Vector4f vector = material.GetSubstanceVector("tint");
    EXPECT_EQ((std::vector<float>{0.5f, 0.625f, 0.75f, 0.875f}), (std::vector<float>{vector.x, vector.y, vector.z, vector.w}));

    // Another material's preset text: its values after the rebuild it asks for.
    ProceduralMaterial& other = Wall();
    other.FindSubstanceInput("tint")->value = Value(1.0f, 0.0f, 0.5f, 1.0f);
    other.FindSubstanceInput("scale")->value = Value(9.0f);
    const std::string text = other.GetPreset();
    CallProceduralProbe("SetPreset", ProbeArgs({&material}, {}, {}, text.c_str()));
    Generate();
    EXPECT_EQ(9.0f, material.GetSubstanceFloat("scale"));
    EXPECT_EQ(0.5f, material.GetSubstanceVector("tint").z);
}

TEST_F(ProceduralScripting, FieldSettersWriteTheEngineFields)
{
    ProceduralMaterial& material = Wall(true);
    // Three different numbers, so that a setter writing into its neighbour's field is noticed: the
    // rate gets 23, the sleep budget 1 and the memory budget 2.
    CallProceduralProbe("SetFields", {{&material}, {23, 1, 2}});
    EXPECT_EQ(23, material.GetAnimationUpdateRate());
    EXPECT_EQ(1, material.GetProceduralMemorySleepBudget());
    EXPECT_EQ(2, material.GetProceduralMemoryBudget());
    EXPECT_EQ(2, ProceduralMaterial::GetProceduralProcessorUsage());

    CallProceduralProbe("SetCached", ProbeArgs({&material}, {}, {true}, "tint"));
    EXPECT_TRUE(material.IsSubstancePropertyCached("tint"));
    CallProceduralProbe("ClearCache", {{&material}});
    EXPECT_FALSE(material.IsSubstancePropertyCached("tint"));
    // The calls above have left the material waiting in the queue once. The probe then asks for a
    // rebuild and stops it, and the queue has to be empty afterwards, without a single step of the
    // system.
    EXPECT_EQ(1u, system().GetProcessingQueueSizeForTesting());
    EXPECT_EQ("True False", ProbeText("RebuildAndStop", {{&material}}));
    EXPECT_EQ(0u, system().GetProcessingQueueSizeForTesting());

    // Readable is one bit: the others stay as they were.
    const uint32_t others = kProceduralAnimated | kProceduralCacheOutdated;
    // Starts from no flags at all, so that the whole word can be compared below and a bit that was
    // changed by mistake shows.
    material.ClearFlag(material.GetFlags());
    material.SetFlag(others);
    EXPECT_TRUE(ProbeBool("SetReadable", ProbeArgs({&material}, {}, {true})));
    EXPECT_EQ(others | kProceduralReadable, material.GetFlags());
    EXPECT_FALSE(ProbeBool("SetReadable", ProbeArgs({&material}, {}, {false})));
    EXPECT_EQ(others, material.GetFlags());
}

TEST_F(ProceduralScripting, LoadTimeGenerationReadsTheFlagOrTheLoadingBehaviour)
{
    ProceduralMaterial& material = Wall();
    // Reading answers True when either the flag or the loading behaviour says so, while writing
    // changes the behaviour alone. In the first case False is written, the behaviour becomes "not
    // queued", and the flag still makes the answer True.
    const struct
    {
        bool flagBit;
        bool set;
        bool readBack;
        int behavior;
    } cases[] = {
        {true, false, true, kProceduralLoadNotQueued},
        {false, false, false, kProceduralLoadNotQueued},
        {false, true, true, kProceduralLoadQueued},
        {true, true, true, kProceduralLoadQueued},
    };
    for (const auto& c : cases)
    {
        material.ClearFlag(kProceduralAnimated);
        if (c.flagBit)
            material.SetFlag(kProceduralAnimated);
        // Neither of the expected results, so the behaviour found afterwards must come from the
        // setter and cannot be left over from the case before.
        material.SetLoadingBehavior(kProceduralLoadQueuedCached);
        EXPECT_EQ(c.readBack, ProbeBool("SetLoadTimeGenerated", ProbeArgs({&material}, {}, {c.set}))) << c.flagBit << c.set;
        EXPECT_EQ(c.behavior, material.GetLoadingBehavior()) << c.flagBit << c.set;
    }
    // "Cached data only" is not generated at load.
    material.ClearFlag(kProceduralAnimated);
    material.SetLoadingBehavior(kProceduralLoadNotQueuedCached);
    // The Getters test shows that kProceduralLoadQueuedCached reads as "behavior 4". That answer
    // must not appear for the variant that is not queued.
    EXPECT_EQ(std::string::npos, ProbeText("Getters", {{&material}}).find("behavior 4"));
}

TEST_F(ProceduralScripting, TexturesAnswerTheirStateAndPixelsOfTheirDataSize)
{
    ProceduralMaterial& material = Wall(true);
    material.SetFlag(kProceduralReadable);
    for (ProceduralTexture* texture : material.GetTexturePointers())
    {
        texture->SetFormat(1);
        texture->FixNormalUsageAndFormatAtRuntime();
    }
    material.RebuildTextures();
    Generate();
    ProceduralTexture& texture = *material.GetTexturePointers()[1];
    // The image is 4 by 4, which gives the 16 pixels of every expected text and 64 bytes of data.
    ASSERT_EQ(4, texture.GetDataWidth());
    const std::string format = std::to_string(texture.GetRuntimeFormat());
    const std::string kept = std::to_string(kTexFormatARGB32);
    // The kept image's channels, summed: what a full copy gives.
    long sum = 0;
    for (uint8_t byte : texture.GetBakedData())
        sum += byte;
    ASSERT_GT(sum, 0);

    // A refused read still returns 16 pixels, all zero. The wrong format and the missing readable
    // flag also log a warning, whereas the kept image of another size is passed over in silence.
    // The last case reports the format of the kept image instead of the runtime one.
    const struct
    {
        const char* name;
        int outputFormat;
        int loadingBehavior;
        int keptEdge; // 0: as generated
        bool readable;
        std::string expected;
        const char* warning;
    } cases[] = {
        {"raw and readable", 1, kProceduralLoadQueued, 0, true,
         "alpha True;generated True;format " + format + ";pixels 16 " + std::to_string(sum), nullptr},
        {"kept image of another size", 1, kProceduralLoadQueued, 8, true, "alpha True;generated True;format " + format + ";pixels 16 0",
         nullptr},
        {"not raw", 2, kProceduralLoadQueued, 0, true, "alpha False;generated True;format " + format + ";pixels 16 0",
         "should be set to RAW in order to use GetPixels32"},
        {"not readable", 1, kProceduralLoadQueued, 0, false, "alpha True;generated True;format " + format + ";pixels 16 0",
         "The isReadable property of Substance"},
        {"kept by its material", 0, kProceduralLoadQueuedAndKept, 0, true, "alpha True;generated True;format " + kept + ";pixels 16 0",
         "should be set to RAW in order to use GetPixels32"},
    };
    // A copy, since the cases overwrite the texture's own data. Each one starts from this image
    // and its 4 by 4 parameters again, so their order does not matter.
    const dynamic_array<uint8_t> generated = texture.GetBakedData();
    for (const auto& c : cases)
    {
        texture.SetFormat(c.outputFormat);
        material.SetLoadingBehavior(c.loadingBehavior);
        c.readable ? material.SetFlag(kProceduralReadable) : material.ClearFlag(kProceduralReadable);
        texture.GetBakedData() = generated;
        texture.GetBakedParameters() = TextureParameters(4, 4, 1, kTexFormatRGBA32);
        if (c.keptEdge != 0)
        {
            // 8 * 8 * 4 = 256 bytes where the texture has 64. They are filled with 0x7f, so if any
            // of them were copied the sum would not be 0.
            texture.GetBakedData().resize_initialized(static_cast<size_t>(c.keptEdge * c.keptEdge * 4), 0x7f);
            texture.GetBakedParameters() = TextureParameters(c.keptEdge, c.keptEdge, 1, kTexFormatRGBA32);
        }
        // Set apart from the RGBA32 given above, so that the answer shows which of the two formats
        // the getter reads.
        if (c.loadingBehavior == kProceduralLoadQueuedAndKept)
            texture.GetBakedParameters().textureFormat = kTexFormatARGB32;
        // A new capture for each case, so that a warning is counted for the one that caused it.
        // Cases without a warning must log nothing at all.
        LogCapture log;
        EXPECT_EQ(c.expected, ProbeText("TextureState", {{&texture}})) << c.name;
        if (c.warning != nullptr)
            EXPECT_EQ(1, log.Count(c.warning)) << c.name;
        else
            EXPECT_TRUE(log.Lines().empty()) << c.name;
    }
}

TEST_F(ProceduralScripting, EveryMemberOfADestroyedMaterialOrTextureRaisesTheNullReferenceException)
{
    ProceduralMaterial& material = Wall();
    ProceduralTexture& texture = *material.GetTexturePointers()[0];
    std::string expected;
    // Builds forty names joined by semicolons, one for each call the probe makes. A call that
    // answers, or that raises something else, breaks the text at its own place, and a member added
    // to the probe needs this count raised.
    for (int i = 0; i < 40; ++i)
        expected += std::string(i == 0 ? "" : ";") + "System.NullReferenceException";
    EXPECT_EQ(expected, ProbeText("Destroyed", {{&material, &texture}}));
}
} // namespace
