/*
 * Checks the two-way links between user lists and their nodes or other lists. Each link is
 * recorded at both ends, and each end stores its index in the other. Removing an entry moves the
 * last one into the gap, so the moved entry's partner must learn its new index. The tests remove
 * entries by joining another list, by clearing either end and from inside a message being sent,
 * then check the links again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"
#include "Runtime/Misc/UserList.h"

namespace
{
// The list invariant: every entry's back entry points back at it.
void ExpectLinked(const UserList& list)
{
    for (size_t i = 0; i < list.GetSize(); ++i)
    {
        // For entry i, follows the link to the other side and reads what is recorded there: it
        // must name this list and the same i.
        const UserListBase::Entry back = list.GetEntryInOther(static_cast<int>(i));
        EXPECT_EQ(back.other, &list) << i;
        EXPECT_EQ(back.indexInOther, static_cast<int>(i)) << i;
    }
}

class UserListTest : public ::testing::Test
{
protected:
    // The lists and nodes are locals of the test body, so they are gone before the recorders they
    // point to are destroyed. The journal is emptied last, so the next test starts with none of
    // this test's messages.
    void TearDown() override
    {
        for (UtilityRecorder* r : m_Recorders)
            DestroySingleObject(r);
        Journal().Take();
    }
    // The fixture owns the recorder and destroys it in TearDown. The label is the name under which
    // its messages appear in the journal.
    UtilityRecorder& Recorder(const char* label)
    {
        UtilityRecorder* r = static_cast<UtilityRecorder*>(Object::Produce(kUtilityRecorderClassID, 0, kMemBaseObject, kCreateRegistered));
        r->label = label;
        m_Recorders.push_back(r);
        return *r;
    }
    std::vector<UtilityRecorder*> m_Recorders;
};
} // namespace

TEST_F(UserListTest, ANodeJoiningASecondListLeavesTheFirst)
{
    UserList first(&Recorder("first"), kMemTempAlloc);
    UserList second(&Recorder("second"), kMemTempAlloc);
    UserListNode a(&Recorder("a")), b(&Recorder("b")), c(&Recorder("c"));
    first.AddUser(a);
    first.AddUser(b);
    first.AddUser(c);
    second.AddUser(a);
    // The last entry moved into a's place.
    ASSERT_EQ(first.GetSize(), 2u);
    EXPECT_EQ(first.GetEntry(0).other, &c);
    EXPECT_EQ(c.GetIndex(), 0);
    EXPECT_EQ(a.GetList(), &second);
    ExpectLinked(first);
    ExpectLinked(second);

    b.Clear();
    EXPECT_FALSE(b.IsConnected());
    EXPECT_EQ(first.GetSize(), 1u);
    ExpectLinked(first);
}

// b ends up with three links: node, a and c. Clearing a removes its link from b and leaves two;
// clearing b then empties c and disconnects the node.
TEST_F(UserListTest, ALinkBetweenTwoListsIsRecordedOnBothAndClearedFromBoth)
{
    UserList a(&Recorder("a"), kMemTempAlloc);
    UserList b(&Recorder("b"), kMemTempAlloc);
    UserList c(&Recorder("c"), kMemTempAlloc);
    UserListNode node(&Recorder("node"));
    b.AddUser(node);
    a.AddUser(b);
    c.AddUser(b);
    ExpectLinked(a);
    ExpectLinked(b);
    ExpectLinked(c);

    a.Clear();
    EXPECT_EQ(a.GetSize(), 0u);
    ASSERT_EQ(b.GetSize(), 2u);
    ExpectLinked(b);
    ExpectLinked(c);
    b.Clear();
    EXPECT_EQ(c.GetSize(), 0u);
    EXPECT_FALSE(node.IsConnected());
}

TEST_F(UserListTest, SendMessageSurvivesReceiversThatUnlinkEntries)
{
    UserList list(&Recorder("list"), kMemTempAlloc);
    UtilityRecorder& ra = Recorder("a");
    UtilityRecorder& rb = Recorder("b");
    UtilityRecorder& rc = Recorder("c");
    UtilityRecorder& rd = Recorder("d");
    UserListNode a(&ra), b(&rb), c(&rc), d(&rd);
    for (UserListNode* n : {&a, &b, &c, &d})
        list.AddUser(*n);

    // Visited from the last entry: d unlinks itself, c unlinks a (a lower, unvisited entry).
    rd.onMessage = [&d](UtilityRecorder&, int) { d.Clear(); };
    // c hears the message twice, so this runs twice; the second call finds a already unlinked and
    // must change nothing.
    rc.onMessage = [&a](UtilityRecorder&, int) { a.Clear(); };
    Journal().Take();
    // By index: 3 is d, which leaves [a, b, c]; 2 is c, which unlinks a and leaves [c, b]; 1 is b;
    // 0 is c again.
    list.SendMessage(kDidModifyMotion);
    // c, the last entry then, moved into a's place and hears it twice; a hears nothing.
    EXPECT_EQ(Journal().Take(), (std::vector<std::string>{"message d OnDidModifyMotion", "message c OnDidModifyMotion",
                                                          "message b OnDidModifyMotion", "message c OnDidModifyMotion"}));
    ExpectLinked(list);
}
