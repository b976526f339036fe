// Presets of procedural materials: the text written for each input type, the
// line scanner, what reading applies and what it skips, and the lookup of a
// generated texture by name.
#include "Testing/SubstanceTestSupport.h"

#include <cmath>
#include <limits>

using namespace substancefixture;

namespace
{
// Checks the preset text in both directions: what GetPreset writes for a material's inputs and
// what SetPreset takes back from such text. The expected and the hand-made presets are put
// together from the fixed head, one line for each input and the fixed tail, so a change of the
// written format has to be repeated here. SetPreset works on a material without a kit handle, so
// the inputs can be read right after the call. The rebuild it requests stays in the system's
// loading queue, where the tests count it.
const char* const kHead = "<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
const char* const kTail = " </sbspreset>\n</sbspresets>\n";

class PresetTest : public ::testing::Test
{
protected:
    // A material (not linked: values apply at once) with the fixture's
    // inputs ("$outputsize", "$randomseed", "tint", "scale").
    ProceduralMaterial& Wall()
    {
        SubstanceArchive& package = fixture.Package({WallGraph("wall")});
        return fixture.Material(package, WallGraph("wall"), {kSolidUID, kCheckerUID});
    }
    // The default uid matches the default of Line, so an input and its expected line agree when
    // neither names one.
    static SubstanceInput Input(const char* name, int internalType, SubstanceValue value, uint32_t uid = 7)
    {
        SubstanceInput input;
        input.name = name;
        input.internalType = internalType;
        input.internalIdentifier = uid;
        input.value = value;
        return input;
    }
    // The uid is text, not a number, so that a line can also carry "-1294967296" or "notanumber".
    // Nothing is escaped: a quote in a name or value would end the attribute early.
    static std::string Line(const std::string& name, int type, const std::string& value, const std::string& uid = "7")
    {
        return " <presetinput identifier=\"" + name + "\" uid=\"" + uid + "\" type=\"" + std::to_string(type) + "\" value=\"" + value +
               "\"/>\n";
    }

    SubstanceFixture fixture;
    ScopedSubstanceSystem scoped{false};
};
} // namespace

TEST(ProceduralPresetScanner, LinesAndAttributeValues)
{
    const std::string text = "first\n\nlast";
    // In and out: each call reads from here and moves it past the newline. "first" takes indexes 0
    // to 4 and its newline 5, so the next line starts at 6.
    size_t position = 0;
    EXPECT_EQ("first", ProceduralPreset_getLine(position, text));
    EXPECT_EQ(6u, position);
    // The blank line at 6 is a line of its own and moves the position to 7. "last" has no newline,
    // so the position then stops at the text's size, 11.
    EXPECT_EQ("", ProceduralPreset_getLine(position, text));
    EXPECT_EQ("last", ProceduralPreset_getLine(position, text));
    EXPECT_EQ(text.size(), position);

    struct Case
    {
        const char* line;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"<x value=\"1,2.5\"/>", {"1", "2.5"}},
        {"<x value=\"\"/>", {}},
        {"<x value=\"1,\"/>", {"1"}},            // a trailing comma ends the last value
        {"<x value=\"1,,2\"/>", {"1", "", "2"}}, // empty values between commas count
        {"<x value=\"3", {"3"}},                 // the line's end closes the value
        {"<x value=1/>", {}},
        {"<x value=\"", {}},
        {"<x values=\"1\" value=\"2\"/>", {}}, // the first occurrence decides
        {"<x/>", {}},
    };
    for (const Case& c : cases)
    {
        // The old entry must be gone even when the line holds no value, so a caller can reuse one
        // vector for many lines.
        std::vector<std::string> values{"stale"};
        // The result is the number of values; a missing attribute and an empty one both give 0 and
        // cannot be told apart.
        EXPECT_EQ(static_cast<int>(c.values.size()), ProceduralPreset_parseValues(values, "value", c.line)) << c.line;
        EXPECT_EQ(c.values, values) << c.line;
    }
}

TEST_F(PresetTest, AMaterialWithoutInputsGivesTheFourFixedLines)
{
    ProceduralMaterial& material = Wall();
    material.GetSubstanceInputs().clear();
    EXPECT_EQ(std::string(kHead) + kTail, material.GetPreset());
}

TEST_F(PresetTest, ValueTextsFollowTheKitTypeAndIntegersSaturate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int type;
        SubstanceValue value;
        const char* text;
    };
    // Types 0, 1 and 3 print six decimals. Types 4, 8, 9 and 10 cut towards zero, so 2.9 gives 2
    // and -2.7 gives -2; NaN gives 0 and 1e30 stops at the largest 32-bit integer. The number of
    // values follows the type, and types 5, 6, 7 and 11 print none.
    const Case cases[] = {
        {0, Value(0.5f), "0.500000"},
        {1, Value(1.5f, -2.0f), "1.500000,-2.000000"},
        {3, Value(1, 0, 0, 1), "1.000000,0.000000,0.000000,1.000000"},
        {4, Value(2.9f), "2"},
        {8, Value(3, 7), "3,7"},
        {9, Value(-2.7f, 1, 5), "-2,1,5"},
        {10, Value(nan, 1e30f, -1e30f, 4), "0,2147483647,-2147483648,4"},
        {4, Value(nan), "0"},
        {5, Value(1), ""},
        {6, Value(1), ""},
        {7, Value(1), ""},
        {11, Value(1), ""},
    };
    ProceduralMaterial& material = Wall();
    for (const Case& c : cases)
    {
        // The uid is printed as a signed 32-bit number: 3000000000 - 4294967296 = -1294967296.
        material.GetSubstanceInputs() = {Input("in", c.type, c.value, 3000000000u)};
        EXPECT_EQ(kHead + Line("in", c.type, c.text, "-1294967296") + kTail, material.GetPreset()) << c.type;
    }
}

TEST_F(PresetTest, APresetOfTheMaterialAppliesEveryNumericInputAgainAndRequestsARebuild)
{
    ProceduralMaterial& material = Wall();
    // This refers to the vector itself and so stays valid through the push_back calls below,
    // unlike a pointer to one of its elements.
    std::vector<SubstanceInput>& inputs = material.GetSubstanceInputs();
    inputs.push_back(Input("offset", 1, Value(0.25f, -3.5f)));
    inputs.push_back(Input("cells", 9, Value(2, 5, 9)));
    SubstanceInput picture = Input("picture", 5, Value(0));
    picture.type = kSubstanceInputTypeTexture;
    inputs.push_back(picture);
    // 0.125, 0.5 and 0.75 are exact in binary and in six decimals, so the comparisons after the
    // round trip need no tolerance.
    material.FindSubstanceInput("tint")->value = Value(0.125f, 0.5f, 0.75f, 1);
    const std::string preset = material.GetPreset();
    EXPECT_NE(std::string::npos, preset.find(Line("picture", 5, ""))) << "an image input has an empty value";

    // The zeroes come after the text is taken, so values other than zero seen below were put there
    // by SetPreset.
    for (SubstanceInput& input : inputs)
        input.value = Value(0);
    ASSERT_TRUE(material.SetPreset(preset));
    EXPECT_EQ(0.125f, material.GetSubstanceVector("tint").x);
    EXPECT_EQ(0.75f, material.GetSubstanceVector("tint").z);
    EXPECT_EQ(1.0f, material.GetSubstanceFloat("scale"));
    EXPECT_EQ(-3.5f, material.GetSubstanceVector("offset").y);
    EXPECT_EQ(9.0f, material.GetSubstanceVector("cells").z);
    EXPECT_EQ(0.0f, material.GetSubstanceFloat("$outputsize")) << "the output size is never applied";
    // Several inputs were applied, yet the material is queued once.
    EXPECT_EQ(1u, scoped.system->GetLoadingQueueSizeForTesting()) << "the rebuild waits for packing";
}

TEST_F(PresetTest, MalformedUnknownAndProtectedLinesAreSkipped)
{
    ProceduralMaterial& material = Wall();
    std::vector<SubstanceInput>& inputs = material.GetSubstanceInputs();
    inputs.push_back(Input("$normalformat", 4, Value(0)));
    inputs.push_back(Input("typeface", 0, Value(0)));
    inputs.push_back(Input("picture", 5, Value(0)));
    inputs.push_back(Input("after", 0, Value(0)));
    // Of the lines for "scale", the first has two values where type 4 takes one and the last has a
    // type too large for an int, which leaves the 6. The line for "after" is well formed, but it
    // stands behind the tail.
    const std::string preset = kHead + Line("scale", 4, "1,2") + // the wrong count
                               Line("tint", 0, "1") +            // the wrong type
                               Line("tint", 3, "1,2") + Line("missing", 0, "1") + Line("$outputsize", 8, "10,10") +
                               Line("$normalformat", 4, "1") + Line("typeface", 0, "5") + // "type" inside the identifier comes first
                               Line("picture", 5, "1") + Line("scale", 4, "6", "notanumber") +
                               " <presetinput identifier=\"scale\" type=\"99999999999999999999\" value=\"8\"/>\n" + kTail +
                               Line("after", 0, "4");
    // 0.5 is in none of the lines for "tint", so even a partly applied line would show.
    material.FindSubstanceInput("tint")->value = Value(0.5f, 0.5f, 0.5f, 0.5f);
    const float size = material.GetSubstanceFloat("$outputsize");
    // Skipped lines do not make the call fail; the result tells whether the first line was
    // accepted.
    ASSERT_TRUE(material.SetPreset(preset));
    EXPECT_EQ(6.0f, material.GetSubstanceFloat("scale")) << "only the well-formed scale line applies; the uid is not read";
    EXPECT_EQ(0.5f, material.GetSubstanceVector("tint").x);
    EXPECT_EQ(0.5f, material.GetSubstanceVector("tint").y);
    EXPECT_EQ(size, material.GetSubstanceFloat("$outputsize"));
    EXPECT_EQ(0.0f, material.GetSubstanceFloat("$normalformat"));
    EXPECT_EQ(0.0f, material.GetSubstanceFloat("typeface"));
    EXPECT_EQ(0.0f, material.GetSubstanceFloat("after")) << "lines after the preset's end are not read";
}

TEST_F(PresetTest, AFirstLineWithoutTheVersionChangesNothing)
{
    ProceduralMaterial& material = Wall();
    // A wrong version, no version, and no first line at all, where " <sbspreset>" is what gets
    // read first.
    for (const char* first : {"<sbspresets formatversion=\"2.0\" count=\"1\">\n", "<sbspresets>\n", ""})
    {
        EXPECT_FALSE(material.SetPreset(first + std::string(" <sbspreset>\n") + Line("scale", 4, "5") + kTail)) << first;
        EXPECT_EQ(1.0f, material.GetSubstanceFloat("scale"));
        EXPECT_EQ(0u, scoped.system->GetLoadingQueueSizeForTesting());
    }
    // Nothing to apply still asks for one rebuild.
    EXPECT_TRUE(material.SetPreset(std::string(kHead) + kTail));
    EXPECT_EQ(1u, scoped.system->GetLoadingQueueSizeForTesting());
}

TEST_F(PresetTest, GeneratedTexturesAreFoundByTheirExactName)
{
    ProceduralMaterial& material = Wall();
    material.GetTexturePointers()[0]->SetName("wall_diffuse");
    material.GetTexturePointers()[1]->SetName("wall_normal");
    // The empty reference moves the stored list by one against the pointers taken from
    // GetTexturePointers, and the lookup has to pass over it.
    material.GetTextures().insert(material.GetTextures().begin(), PPtr<ProceduralTexture>());
    EXPECT_EQ(material.GetTexturePointers()[1], material.GetGeneratedTexture("wall_normal"));
    EXPECT_EQ(material.GetTexturePointers()[0], material.GetGeneratedTexture("wall_diffuse"));
    // Another case, a mere prefix, a trailing space and the empty name must all miss.
    for (const char* name : {"Wall_normal", "wall", "wall_normal ", ""})
        EXPECT_EQ(nullptr, material.GetGeneratedTexture(name)) << name;
}
