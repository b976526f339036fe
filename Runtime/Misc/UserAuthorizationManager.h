// The rights the user gave to use the web camera (mode 1) and the microphone
// (mode 2), and one request for more at a time: a script's request waits on
// an asynchronous operation while a dialog, drawn by the immediate-mode GUI,
// asks the user; the dialog's reply completes it. Both rights start out
// granted on this player, so requests complete at once. Main thread only.
//
// Built with the player core: it makes game objects and asynchronous
// operations.
#pragma once

#include "Runtime/Misc/AsyncOperation.h"

class ZeruVizorozud;

class UserAuthorizationManager
{
public:
    enum
    {
        kWebCam = 1,
        kMicrophone = 2,
    };

    // Done once the request it belongs to is answered.
    class UserAuthorizationManagerOperation : public AsyncOperation
    {
    public:
        explicit UserAuthorizationManagerOperation(const UserAuthorizationManager& manager) : m_Manager(manager) {}
        bool IsDone() override { return m_Manager.GetAuthorizationRequest() == 0; }
        float GetProgress() override { return 0.0f; }

    private:
        const UserAuthorizationManager& m_Manager;
    };

    // Done from the start: for requests with nothing to ask and refused ones.
    class UserAuthorizationManagerErrorOperation : public AsyncOperation
    {
    public:
        bool IsDone() override { return true; }
        float GetProgress() override { return 0.0f; }
    };

    UserAuthorizationManager();

    // A new operation, with one reference for the caller. While a request is
    // pending another one is refused with an error and an operation that is
    // already done.
    AsyncOperation* RequestUserAuthorization(int modes);
    // The dialog's answer; `remember` is not used.
    void ReplyToUserAuthorizationRequest(bool granted, bool remember);
    // The dialog's script component while a request is pending (the dialog
    // object is made on the first call), else null (the object is destroyed).
    ZeruVizorozud* GetAuthorizationDialog();
    // Both rights granted again, the pending request dropped.
    void Reset();
    // Tests: the granted modes as given.
    void SetAuthorizationForTesting(int modes) { m_AuthorizationMode = modes; }

    // Whether every bit of modes is granted.
    bool HasUserAuthorization(int modes) const { return (m_AuthorizationMode & modes) == modes; }
    // The modes of the pending request, 0 when none.
    int GetAuthorizationRequest() const { return m_AuthorizationRequest; }
    int GetAuthorizationDialogInstanceID() const { return m_AuthorizationDialog; }

private:
    int m_AuthorizationMode;
    int m_AuthorizationRequest;
    AsyncOperation* m_AuthorizationOperation; // retained
    int m_AuthorizationDialog;                // instance ID of the game object
};

UserAuthorizationManager& GetUserAuthorizationManager();
