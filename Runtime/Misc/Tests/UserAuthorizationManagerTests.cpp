// The user-authorization manager: requests that complete at once, a pending
// request answered by the dialog, the dialog object's life, and a second
// request while one is pending.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Misc/Tests/GOCreationTestsSupport.h"
#include "Runtime/Misc/Tests/LoadingTestSupport.h"
#include "Runtime/Transform/Transform.h"

using Orvik::GameObject;

namespace
{
// Mode 4 is a right this player does not grant at start, so a request for it
// stays pending until the dialog answers.
const int kUngrantedMode = 4;

class UserAuthorizationTest : public GOCreationTest
{
protected:
    GameObject* Dialog() const { return static_cast<GameObject*>(Object::IDToPointer(m_Manager.GetAuthorizationDialogInstanceID())); }

    UserAuthorizationManager m_Manager;
};

TEST_F(UserAuthorizationTest, GrantedRightsCompleteAtOnceWithoutADialog)
{
    EXPECT_TRUE(
        GetUserAuthorizationManager().HasUserAuthorization(UserAuthorizationManager::kWebCam | UserAuthorizationManager::kMicrophone));
    AsyncOperation* operation = m_Manager.RequestUserAuthorization(UserAuthorizationManager::kMicrophone);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(0.0f, operation->GetProgress());
    EXPECT_EQ(1, operation->GetRefCount());
    EXPECT_EQ(0, m_Manager.GetAuthorizationRequest());
    EXPECT_EQ(nullptr, m_Manager.GetAuthorizationDialog());
    EXPECT_EQ(0, m_Manager.GetAuthorizationDialogInstanceID());
    operation->Release();
}

TEST_F(UserAuthorizationTest, ThePendingRequestShowsTheDialogUntilTheReply)
{
    GameObject& script = Make("Waiting script");
    for (bool granted : {false, true})
    {
        AsyncOperation* operation = m_Manager.RequestUserAuthorization(kUngrantedMode | UserAuthorizationManager::kMicrophone);
        EXPECT_FALSE(operation->IsDone());
        EXPECT_EQ(2, operation->GetRefCount()); // the caller's and the manager's
        EXPECT_EQ(kUngrantedMode | UserAuthorizationManager::kMicrophone, m_Manager.GetAuthorizationRequest());
        Waiter waiter;
        operation->SetCoroutineCallback(&Waiter::Resume, &script, &waiter, &Waiter::Cleanup);

        // The next GUI pass makes the hidden dialog object, once. Its script
        // is a managed one, which this test has no runtime for.
        m_Manager.GetAuthorizationDialog();
        GameObject* dialog = Dialog();
        ASSERT_NE(nullptr, dialog);
        Track(*dialog);
        EXPECT_STREQ("", dialog->GetName());
        EXPECT_EQ(1, dialog->GetHideFlags());
        EXPECT_NE(nullptr, dialog->QueryComponentTransform());
        m_Manager.GetAuthorizationDialog();
        EXPECT_EQ(dialog, Dialog());

        m_Manager.ReplyToUserAuthorizationRequest(granted, false);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(std::vector<Object*>{&script}, waiter.calls);
        EXPECT_EQ(1, operation->GetRefCount());
        EXPECT_EQ(granted, m_Manager.HasUserAuthorization(kUngrantedMode)) << granted;
        EXPECT_TRUE(m_Manager.HasUserAuthorization(UserAuthorizationManager::kWebCam | UserAuthorizationManager::kMicrophone));

        // The next GUI pass destroys the dialog object.
        EXPECT_EQ(nullptr, m_Manager.GetAuthorizationDialog());
        EXPECT_EQ(0, m_Manager.GetAuthorizationDialogInstanceID());
        EXPECT_EQ(nullptr, Object::IDToPointer(m_GameObjects.back()));
        operation->Release();
    }
}

TEST_F(UserAuthorizationTest, ASecondRequestWhilePendingIsRefused)
{
    AsyncOperation* first = m_Manager.RequestUserAuthorization(kUngrantedMode);
    AsyncOperation* second = m_Manager.RequestUserAuthorization(UserAuthorizationManager::kWebCam);
    EXPECT_EQ(1, ErrorCount("A RequestUserAuthorization is already pending."));
    EXPECT_TRUE(second->IsDone());
    EXPECT_FALSE(first->IsDone());
    EXPECT_EQ(kUngrantedMode, m_Manager.GetAuthorizationRequest());
    second->Release();

    // Reset drops the request and the manager's reference; granted rights
    // are those of the start.
    m_Manager.ReplyToUserAuthorizationRequest(true, true);
    EXPECT_TRUE(m_Manager.HasUserAuthorization(kUngrantedMode));
    AsyncOperation* third = m_Manager.RequestUserAuthorization(8);
    m_Manager.Reset();
    EXPECT_FALSE(m_Manager.HasUserAuthorization(kUngrantedMode));
    EXPECT_EQ(0, m_Manager.GetAuthorizationRequest());
    EXPECT_TRUE(third->IsDone());
    EXPECT_EQ(1, third->GetRefCount());
    third->Release();
    first->Release();
}
} // namespace
