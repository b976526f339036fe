#include "Runtime/UI/Tests/UITestSupport.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Testing/EngineClasses.h"

namespace
{
void RegisterUITestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_Texture2D();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Mesh();
}
} // namespace

void SetUpUITests()
{
    if (Object::ClassIDToRTTI(CLASS_GameObject) != nullptr)
        return;
    RegisterEngineClassesOnce(RegisterUITestClasses);
    Orvik::GameObject::InitializeMessageIdentifiers();
    Orvik::GameObject::InitializeMessageHandlers();
}

namespace UITest
{
std::vector<UI::UIVertex> Quad(float x, float y, float w, float h)
{
    std::vector<UI::UIVertex> quad(4);
    quad[0].position = Vector3f(x, y, 0.0f);
    quad[1].position = Vector3f(x, y + h, 0.0f);
    quad[2].position = Vector3f(x + w, y + h, 0.0f);
    quad[3].position = Vector3f(x + w, y, 0.0f);
    return quad;
}

UI::UIInstruction Element(int material, int texture, const RectT<float>& rect, const std::vector<UI::UIVertex>& vertices, int order)
{
    UI::UIInstruction instruction;
    instruction.materialID = material;
    instruction.textureID = texture;
    instruction.relativeDepth = order;
    instruction.transform.SetIdentity();
    instruction.canvasRect = rect;
    instruction.vertices = vertices.empty() ? nullptr : vertices.data();
    instruction.vertexCount = static_cast<int>(vertices.size());
    return instruction;
}
} // namespace UITest
