/*
 * Feeds hand-built and random instruction lists to the batch sorter and checks which elements it
 * keeps, the depth each one gets and the final order. An element's depth is the highest value
 * found among the earlier kept elements it overlaps: their depth, plus one where material or
 * texture differs. Sorting goes by depth first, then by material, and equal elements keep their
 * list order. Depths looks at the first stage alone and Sort at the whole; the lists store each
 * element's index as its relativeDepth, so a sorted result reads as a list of input indices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/UI/BatchSorting.h"
#include "Runtime/UI/Tests/UITestSupport.h"

using UITest::Element;
using UITest::R;

namespace
{
// Shared geometry for elements that should count as drawable; an element given an empty vertex
// list instead is dropped.
const std::vector<UI::UIVertex> kQuad = UITest::Quad(0, 0, 1, 1);

struct Sorted
{
    std::vector<UI::UIInstruction> list;
    std::vector<int> Orders() const
    {
        std::vector<int> out;
        for (const UI::UIInstruction& i : list)
            out.push_back(i.relativeDepth);
        return out;
    }
};

Sorted Sort(const std::vector<UI::UIInstruction>& in)
{
    Sorted s;
    // The output needs room for the whole input, since the number kept is known only once the call
    // returns; the second resize cuts off the unused tail.
    s.list.resize(in.size());
    const unsigned n = UI::SortForBatching(in.data(), static_cast<unsigned>(in.size()), s.list.data());
    s.list.resize(n);
    return s;
}

std::vector<int> Depths(const std::vector<UI::UIInstruction>& in)
{
    std::vector<UI::DepthSortEntry> entries(in.size());
    // Entries come back one per input element and in input order, with depth -1 for a dropped one,
    // so results can be compared index by index.
    UI::PrepareDepthEntries(in.data(), static_cast<unsigned>(in.size()), entries.data());
    std::vector<int> out;
    for (const UI::DepthSortEntry& e : entries)
        out.push_back(e.depth);
    return out;
}

} // namespace

TEST(UIBatchSorting, EmptyListWritesNothing)
{
    UI::UIInstruction sentinel;
    sentinel.materialID = 77;
    EXPECT_EQ(0u, UI::SortForBatching(nullptr, 0, &sentinel));
    EXPECT_EQ(77, sentinel.materialID);
}

TEST(UIBatchSorting, DropsUndrawableButKeepsNestedCanvasPlaceholder)
{
    // Four elements on the same spot: a drawable one, one with material 0, one without vertices,
    // and one lacking both that stays only because it is flagged as a nested canvas.
    std::vector<UI::UIInstruction> in = {Element(1, 0, R(0, 0, 1, 1), kQuad, 0), Element(0, 0, R(0, 0, 1, 1), kQuad, 1),
                                         Element(1, 0, R(0, 0, 1, 1), {}, 2), Element(0, 0, R(0, 0, 1, 1), {}, 3)};
    in[3].isNestedCanvas = true;
    const Sorted s = Sort(in);
    EXPECT_EQ((std::vector<int>{0, 3}), s.Orders());
    EXPECT_EQ((std::vector<int>{0, -1, -1, 1}), Depths(in)); // the placeholder (material 0) sits over A
}

TEST(UIBatchSorting, DepthsFollowMaterialChangesUnderOverlaps)
{
    struct Case
    {
        const char* name;
        RectT<float> c;
        // With C over B only, B gets 1 for covering A in another material and C gets 2 for
        // covering B. With C over A only, C shares A's material and stays at 0. C at x 18 starts
        // exactly where B ends (8 + 10), and touching counts as overlapping.
        std::vector<int> depths;
        // Depth outranks material: depths 0, 1, 2 keep the list order although A and C share a
        // material, while depths 0, 1, 0 bring C forward next to A, giving 0, 2, 1.
        std::vector<int> order;
    };
    // A at x 0..10, B (another material) at 8..18 over A; C has A's material.
    const Case cases[] = {
        {"C over B only", R(15, 0, 10, 10), {0, 1, 2}, {0, 1, 2}},     {"C over A only", R(-5, 0, 6, 10), {0, 1, 0}, {0, 2, 1}},
        {"C touches B's edge", R(18, 0, 5, 10), {0, 1, 2}, {0, 1, 2}}, {"C touches A's corner only", R(-4, 10, 4, 4), {0, 1, 0}, {0, 2, 1}},
        {"C apart from both", R(30, 30, 1, 1), {0, 1, 0}, {0, 2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<UI::UIInstruction> in = {Element(1, 4, R(0, 0, 10, 10), kQuad, 0), Element(2, 4, R(8, 0, 10, 10), kQuad, 1),
                                                   Element(1, 4, c.c, kQuad, 2)};
        EXPECT_EQ(c.depths, Depths(in));
        EXPECT_EQ(c.order, Sort(in).Orders());
    }
}

TEST(UIBatchSorting, OverlapsWithSameMaterialShareDepthAndKeepHierarchyOrder)
{
    const std::vector<UI::UIInstruction> in = {Element(3, 0, R(0, 0, 10, 10), kQuad, 0), Element(3, 0, R(5, 5, 10, 10), kQuad, 1)};
    EXPECT_EQ((std::vector<int>{0, 0}), Depths(in));
    EXPECT_EQ((std::vector<int>{0, 1}), Sort(in).Orders());
    // Another texture counts as a change as well.
    const std::vector<UI::UIInstruction> textured = {Element(3, 1, R(0, 0, 10, 10), kQuad, 0), Element(3, 2, R(5, 5, 10, 10), kQuad, 1)};
    EXPECT_EQ((std::vector<int>{0, 1}), Depths(textured));
}

TEST(UIBatchSorting, ApartElementsSortByMaterialThenOrder)
{
    // Nothing overlaps, so all depths are 0 and material decides. The two elements with material 5
    // tie and keep their order, 0 before 2.
    const std::vector<UI::UIInstruction> in = {Element(5, 0, R(0, 0, 1, 1), kQuad, 0), Element(3, 0, R(10, 0, 1, 1), kQuad, 1),
                                               Element(5, 0, R(20, 0, 1, 1), kQuad, 2), Element(-2, 0, R(30, 0, 1, 1), kQuad, 3)};
    const Sorted s = Sort(in);
    std::vector<int> materials;
    for (const UI::UIInstruction& i : s.list)
        materials.push_back(i.materialID);
    EXPECT_EQ((std::vector<int>{-2, 3, 5, 5}), materials); // signed comparison
    EXPECT_EQ((std::vector<int>{3, 1, 0, 2}), s.Orders());
}

TEST(UIBatchSorting, GroupsOfSixteenNeverChangeTheResult)
{
    // 48 elements apart on a line; element 40 overlaps element 5 (group 0)
    // and, later in its own group, element 45: only earlier ones count.
    std::vector<UI::UIInstruction> in;
    // Each element is 1 wide and starts 10 after the last, so no two overlap until the rectangles
    // below are moved. Indices 0 to 15 form group 0, 16 to 31 group 1 and 32 to 47 group 2.
    for (int i = 0; i < 48; ++i)
        in.push_back(Element(1, 0, R(float(i) * 10.0f, 0, 1, 1), kQuad, i));
    in[5].materialID = 2;
    in[40].canvasRect = R(50.5f, 0, 1, 1);  // over element 5
    in[45].canvasRect = R(50.75f, 0, 1, 1); // over 5 and 40
    in[45].materialID = 3;
    in[20].canvasRect = R(50.25f, 0, 1, 1); // group 1, over 5, same material as 40
    const std::vector<int> depths = Depths(in);
    EXPECT_EQ(1, depths[20]);
    EXPECT_EQ(1, depths[40]); // 5 gives 1 (another material), 20 gives 1 (same material)
    // Elements 20 and 40 both have depth 1 and another material than 45, so either gives 2;
    // element 5 alone would give only 1.
    EXPECT_EQ(2, depths[45]);
    // Without its overlaps element 40 would sit at 0 like its neighbours.
    EXPECT_EQ(0, depths[39]);
    EXPECT_EQ(0, depths[41]);
}

TEST(UIBatchSorting, NaNRectanglesOverlapEverything)
{
    const float nan = std::nanf("");
    // Every comparison with NaN is false, so the x ranges can never prove these two apart, and
    // their y ranges are equal.
    const std::vector<UI::UIInstruction> in = {Element(1, 0, R(0, 0, 1, 1), kQuad, 0), Element(2, 0, R(nan, 0, 1, 1), kQuad, 1)};
    EXPECT_EQ((std::vector<int>{0, 1}), Depths(in));

    // A NaN rectangle followed in its group by ordinary ones still makes the
    // group overlap everything: element 20, far from all the others, lies
    // over the NaN element (depth 1, over element 0) of another material.
    std::vector<UI::UIInstruction> group;
    // Index 20 falls in the second group of sixteen, so its search reaches the NaN element only if
    // the first group as a whole is not skipped.
    for (int i = 0; i < 21; ++i)
        group.push_back(Element(1, 0, R(float(i) * 10.0f, 0, 1, 1), kQuad, i));
    group[1].canvasRect.x = nan;
    group[1].materialID = 2;
    group[20].canvasRect = R(500, 0, 1, 1);
    EXPECT_EQ(2, Depths(group)[20]);
}

TEST(UIBatchSorting, LongListsUseTheTemporaryAllocatorAndStayCorrect)
{
    // 300 entries pass the stack limit of every scratch array.
    std::vector<UI::UIInstruction> in;
    // Elements are 0.5 wide and 1 apart, so all depths are 0. Materials alternate 1, 2, 1, 2,
    // which puts the 150 even indices first: sorted position 3 holds input element 6.
    for (int i = 0; i < 300; ++i)
        in.push_back(Element(1 + (i % 2), 0, R(float(i), 0, 0.5f, 1), kQuad, i));
    const Sorted s = Sort(in);
    ASSERT_EQ(300u, s.list.size());
    for (size_t i = 0; i < 150; ++i)
    {
        EXPECT_EQ(1, s.list[i].materialID);
        EXPECT_EQ(int(i) * 2, s.list[i].relativeDepth);
    }
}

namespace
{
// Every earlier kept element that overlaps, with nothing skipped: what the
// depths must equal whatever the search skips.
std::vector<int> StraightforwardDepths(const std::vector<UI::UIInstruction>& in)
{
    // -1 marks a dropped element, and the inner loop passes over it, so a dropped element never
    // raises the depth of a later one.
    std::vector<int> depths(in.size(), -1);
    for (size_t i = 0; i < in.size(); ++i)
    {
        if (!UI::IsUIInstructionValid(in[i]) && !in[i].isNestedCanvas)
            continue;
        const RectT<float>& a = in[i].canvasRect;
        int d = 0;
        for (size_t j = 0; j < i; ++j)
        {
            const RectT<float>& b = in[j].canvasRect;
            // The comparisons are strict, so touching edges overlap. They are phrased as proofs of
            // separation, so a NaN coordinate makes its comparisons false and the pair is not
            // ruled out on that axis; rewriting them as a test for overlap would reverse that.
            if (depths[j] == -1 || b.x > a.x + a.width || a.x > b.x + b.width || b.y > a.y + a.height || a.y > b.y + b.height)
                continue;
            const bool other = in[j].materialID != in[i].materialID || in[j].textureID != in[i].textureID;
            // An overlapped element at depth 1 gives 1 with the same material and texture, or 2 if
            // either differs; the highest such value wins.
            d = std::max(d, depths[j] + (other ? 1 : 0));
        }
        depths[i] = d;
    }
    return depths;
}
} // namespace

TEST(UIBatchSorting, DepthsMatchTheStraightforwardSearchOnRandomLists)
{
    struct Case
    {
        const char* name;
        int count;
        float spread;  // elements fall in [0, spread)^2
        float size;    // up to this wide and high
        int materials; // material IDs 1..materials (0 drops)
        int textures;
    };
    // The counts run from 5, less than one group of sixteen, to 2000, which is 125 groups.
    const Case cases[] = {
        {"dense, two materials", 300, 50, 20, 2, 1},           {"sparse, many materials", 700, 2000, 30, 6, 3},
        {"one material and texture", 600, 400, 40, 1, 1},      {"deep stacks", 1100, 100, 60, 4, 2},
        {"mostly apart, across blocks", 2000, 5000, 25, 3, 1}, {"tiny list", 5, 10, 10, 2, 2},
    };
    // The fixed seed makes a failure repeatable. One engine runs through all cases and rounds, so
    // adding or reordering a case changes the lists drawn after it.
    std::mt19937 random(67);
    for (const Case& c : cases)
    {
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            std::uniform_real_distribution<float> at(0.0f, c.spread), extent(0.0f, c.size);
            std::uniform_int_distribution<int> material(0, c.materials), texture(0, c.textures - 1), odd(0, 99);
            std::vector<UI::UIInstruction> in;
            for (int i = 0; i < c.count; ++i)
            {
                // About one element in a hundred gets each oddity: 0 a NaN x, 1 material 0, 2 no
                // vertices, 3 a nested canvas placeholder.
                const int roll = odd(random);
                RectT<float> rect = R(at(random), at(random), extent(random), extent(random));
                if (roll == 0)
                    rect.x = std::nanf("");
                // A drawn material of 0 is raised to 1, so among ordinary elements only roll 1
                // yields material 0.
                UI::UIInstruction e = Element(roll == 1 ? 0 : std::max(1, material(random)), texture(random), rect,
                                              roll == 2 ? std::vector<UI::UIVertex>{} : kQuad, i);
                if (roll == 3)
                {
                    e.materialID = 0;
                    e.textureID = 0;
                    e.isNestedCanvas = true;
                }
                in.push_back(e);
            }
            // A run of one material now and then, as real canvases have.
            for (int i = c.count / 3; i < c.count / 2; ++i)
                in[size_t(i)].materialID = in[size_t(i)].materialID == 0 ? 0 : 1;
            // The run above covers indices 100 to 149 in a list of 300 and leaves material 0
            // alone, so dropped elements and placeholders stay what they were. The comparison
            // includes the -1 entries, so both sides must also drop the same elements.
            ASSERT_EQ(StraightforwardDepths(in), Depths(in));
        }
    }
}

// The order as indices, and whether it is the list's own with nothing dropped
// (the batcher then batches the list where it lies).
TEST(UIBatchSorting, TheOrderTellsWhetherTheListIsAlreadyInBatchOrder)
{
    struct Case
    {
        const char* name;
        std::vector<UI::UIInstruction> list;
        std::vector<uint32_t> order;
        // True only if every element is kept and none moves. Dropping just the last one leaves the
        // order {0}, which looks untouched, yet the flag must be false.
        bool unchanged;
    };
    const Case cases[] = {
        {"empty", {}, {}, true},
        {"one element", {Element(1, 0, R(0, 0, 1, 1), kQuad, 0)}, {0}, true},
        {"apart, materials ascending", {Element(1, 0, R(0, 0, 1, 1), kQuad, 0), Element(2, 0, R(5, 0, 1, 1), kQuad, 1)}, {0, 1}, true},
        {"apart, materials descending", {Element(2, 0, R(0, 0, 1, 1), kQuad, 0), Element(1, 0, R(5, 0, 1, 1), kQuad, 1)}, {1, 0}, false},
        {"in order with one dropped",
         {Element(1, 0, R(0, 0, 1, 1), kQuad, 0), Element(0, 0, R(2, 0, 1, 1), kQuad, 1), Element(2, 0, R(5, 0, 1, 1), kQuad, 2)},
         {0, 2},
         false},
        {"only the last dropped", {Element(1, 0, R(0, 0, 1, 1), kQuad, 0), Element(2, 0, R(5, 0, 1, 1), {}, 1)}, {0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The extra slot gives the empty list a real output buffer too, and 99 is an index that no
        // list here has.
        std::vector<uint32_t> order(c.list.size() + 1, 99u);
        // Starts as the opposite of the expected value, so the check passes only if the call
        // really writes the flag.
        bool unchanged = !c.unchanged;
        const unsigned n = UI::OrderForBatching(c.list.data(), static_cast<unsigned>(c.list.size()), order.data(), unchanged);
        order.resize(n);
        EXPECT_EQ(c.order, order);
        EXPECT_EQ(c.unchanged, unchanged);
        // The sorted copy holds the instructions of that order.
        std::vector<int> expected;
        for (uint32_t i : c.order)
            expected.push_back(c.list[i].relativeDepth);
        EXPECT_EQ(expected, Sort(c.list).Orders());
    }
}
