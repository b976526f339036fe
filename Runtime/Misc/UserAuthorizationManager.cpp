#include "Runtime/Misc/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Built by static initialisation; it owns nothing until a request comes.
UserAuthorizationManager gUserAuthorizationManager;
} // namespace

UserAuthorizationManager& GetUserAuthorizationManager()
{
    return gUserAuthorizationManager;
}

UserAuthorizationManager::UserAuthorizationManager()
    : m_AuthorizationMode(kWebCam | kMicrophone), m_AuthorizationRequest(0), m_AuthorizationOperation(nullptr), m_AuthorizationDialog(0)
{
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int modes)
{
    if (m_AuthorizationOperation != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return new UserAuthorizationManagerErrorOperation();
    }
    if (HasUserAuthorization(modes))
        return new UserAuthorizationManagerErrorOperation();

    m_AuthorizationRequest = modes;
    m_AuthorizationOperation = new UserAuthorizationManagerOperation(*this);
    // The manager keeps the first reference; the second is the caller's.
    m_AuthorizationOperation->Retain();
    return m_AuthorizationOperation;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool)
{
    if (granted)
        m_AuthorizationMode |= m_AuthorizationRequest;
    m_AuthorizationRequest = 0;
    if (m_AuthorizationOperation != nullptr)
    {
        AsyncOperation* operation = m_AuthorizationOperation;
        m_AuthorizationOperation = nullptr;
        operation->InvokeCoroutine();
        operation->Release();
    }
}

ZeruVizorozud* UserAuthorizationManager::GetAuthorizationDialog()
{
    Orvik::GameObject* dialog = PPtr<Orvik::GameObject>(m_AuthorizationDialog);
    if (m_AuthorizationRequest == 0)
    {
        if (dialog != nullptr)
            DestroyObjectHighLevel(dialog);
        m_AuthorizationDialog = 0;
        return nullptr;
    }
    if (dialog == nullptr)
    {
        dialog = &CreateGameObject("", "Transform", "UserAuthorizationDialog", nullptr);
        m_AuthorizationDialog = dialog->GetInstanceID();
        dialog->SetHideFlags(1);
    }
    return dialog->QueryComponent<ZeruVizorozud>();
}

void UserAuthorizationManager::Reset()
{
    m_AuthorizationMode = kWebCam | kMicrophone;
    m_AuthorizationRequest = 0;
    if (m_AuthorizationOperation != nullptr)
    {
        m_AuthorizationOperation->Release();
        m_AuthorizationOperation = nullptr;
    }
}
