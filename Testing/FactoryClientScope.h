// A device client over a test device that the OpenGL device factory makes:
// the scope sets the factory, and when it ends (also after an assertion has
// returned early) it deletes the client with its device, resets the factory
// and puts the threading mode back to direct.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/LogCapture.h"

class FactoryClientScope
{
public:
    explicit FactoryClientScope(OpenGLGfxDeviceFactory* factory) { SetOpenGLGfxDeviceFactory(factory); }
    FactoryClientScope(const FactoryClientScope&) = delete;
    FactoryClientScope& operator=(const FactoryClientScope&) = delete;
    ~FactoryClientScope()
    {
        Delete();
        SetOpenGLGfxDeviceFactory(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }

    // Makes the client as the player does, with or without its render
    // thread; null when that failed. What the creation wrote to the console
    // is kept in CreationLines().
    GfxDevice* Create(bool threaded)
    {
        LogCapture console(LogCapture::kConsole);
        m_Client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        m_CreationLines = console.Lines();
        return m_Client;
    }

    // Starts a client the test made itself (its own command ring size or
    // class); the scope owns it from here.
    template <class Client> Client* Start(Client* client)
    {
        m_Client = client;
        m_Started = client->Startup(kGfxRendererOpenGL);
        return client;
    }
    bool Started() const { return m_Started; }

    // Deletes the client now; it stops being the current device if it was.
    void Delete()
    {
        if (m_Client == nullptr)
            return;
        if (GetUncheckedGfxDevice() == m_Client)
            SetGfxDevice(nullptr);
        ORVIK_DELETE(m_Client, kMemGfxDevice);
    }

    const std::vector<std::string>& CreationLines() const { return m_CreationLines; }

private:
    GfxDevice* m_Client = nullptr;
    bool m_Started = false;
    std::vector<std::string> m_CreationLines;
};
