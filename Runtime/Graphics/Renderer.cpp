#include "Runtime/Graphics/Renderer.h"

#include "Runtime/Camera/OrvikScene.h"

int Renderer::GetLayer() const
{
    const Orvik::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetLayer() : 0;
}

void Renderer::AddToScene()
{
    if (m_SceneHandle == -1)
        m_SceneHandle = Orvik::GetScene().AddRenderer(this);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    Orvik::GetScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (IsVisibleInScene())
        RendererBecameInvisible();
}

void Renderer::MainThreadCleanup()
{
    RemoveFromScene();
    Orvik::Component::MainThreadCleanup();
}
