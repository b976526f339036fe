// Styles, their states and offsets from scripts in the real runtime: the
// probes of GUIStyleProbes.cs.
#include <gtest/gtest.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
class GUIStyleScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
    }
    static std::string Probe(const char* method)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "GUIStyleProbes", method);
        return MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked()));
    }
};
} // namespace

TEST_F(GUIStyleScripting, ANewStyleReadsTheDefaults)
{
    EXPECT_EQ("True True 0 False False", Probe("NewStyleDefaults"));
}

TEST_F(GUIStyleScripting, ACopyIsIndependentOfItsSource)
{
    EXPECT_EQ("box 12 4 1 | copy 20 9 1", Probe("CopyIsIndependent"));
}

TEST_F(GUIStyleScripting, OffsetSumsAndAddThenRemoveGiveTheRectangleBack)
{
    EXPECT_EQ("7 11 7,15,37,51 10,20,30,40", Probe("OffsetArithmetic"));
}

TEST_F(GUIStyleScripting, AssignedRecordsAreCopiesAndBorrowedOnesWriteThrough)
{
    EXPECT_EQ("1 4 0.5 7 7 True", Probe("AssignCopiesAndBorrowedRecordsWriteThrough"));
}

TEST_F(GUIStyleScripting, NullPointersRaiseGetRefInsteadOfCrashing)
{
    const std::string getRef = "NullReferenceException:GetRef";
    EXPECT_EQ(getRef + " " + getRef + " " + getRef + " " + getRef + " " + getRef + " " + getRef + " " + getRef + " none",
              Probe("NullPointersRaiseGetRef"));
}

TEST_F(GUIStyleScripting, IndexesOutsideTheTablesRaiseBeforeAnythingIsWritten)
{
    // Six calls out of range raise (an out-of-range index wins over a null
    // address); the last, in range, copies the white state into slot 7 only.
    const std::string out = "IndexOutOfRangeException ";
    EXPECT_EQ(out + out + out + out + out + out + "none 1 0 0 0", Probe("IndexesOutsideTheTablesRaise"));
}
