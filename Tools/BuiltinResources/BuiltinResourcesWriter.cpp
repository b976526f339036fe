#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
#include "BuiltinShaderSources.inc"
} // namespace

const std::vector<BuiltinShaderResource>& GetBuiltinShaderResources()
{
    static const std::vector<BuiltinShaderResource> s_Shaders = {
        {17, "Internal-ErrorShader.shader", "Hidden/InternalErrorShader", kInternal_ErrorShaderSource},
        {66, "Internal-BlitCopy.shader", "Hidden/BlitCopy", kInternal_BlitCopySource},
        {68, "Internal-Clear.shader", "Hidden/InternalClear", kInternal_ClearSource},
        {10101, "Font.shader", "Orvik/Font", kFontSource},
        {10753, "Sprites-Default.shader", "Sprites/Default", kSprites_DefaultSource},
    };
    return s_Shaders;
}

Shader* ProduceBuiltinShader(const BuiltinShaderResource& resource)
{
    Object* object = Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Shader))
        return nullptr;
    Shader* shader = static_cast<Shader*>(object);
    // Written, never parsed here: the writer needs no graphics device.
    shader->SetScriptDontDirty(resource.source);
    std::string name = resource.resourceName;
    name = name.substr(0, name.rfind('.'));
    shader->NamedObject::SetName(name.c_str());
    return shader;
}

bool WriteBuiltinResources(const std::string& path, std::string* error)
{
    return WriteBuiltinResources(path, error, AddBuiltinObjectsFunc());
}

bool WriteBuiltinResources(const std::string& path, std::string* error, const AddBuiltinObjectsFunc& addObjects)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    std::vector<Shader*> shaders;
    std::map<SInt64, Shader*> byLocalID;
    bool made = true;
    for (const BuiltinShaderResource& resource : GetBuiltinShaderResources())
    {
        Shader* shader = ProduceBuiltinShader(resource);
        if (shader == nullptr)
        {
            made = false;
            break;
        }
        shaders.push_back(shader);
        byLocalID[resource.localID] = shader;
        writer.AddObject(resource.localID, *shader);
    }
    // The default sprite material over the default sprite shader.
    Material* spriteMaterial = nullptr;
    if (made)
    {
        Object* object = Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered);
        const auto shader = byLocalID.find(kBuiltinSpriteShaderLocalID);
        if (object == nullptr || !object->IsDerivedFrom(CLASS_Material) || shader == byLocalID.end())
        {
            if (object != nullptr)
                DestroySingleObject(object);
            made = false;
        }
        else
        {
            spriteMaterial = static_cast<Material*>(object);
            spriteMaterial->SetShader(shader->second);
            spriteMaterial->NamedObject::SetName("Sprites-Default");
            writer.AddObject(kBuiltinSpriteMaterialLocalID, *spriteMaterial);
        }
    }
    const bool added = made && (!addObjects || addObjects(writer, byLocalID));
    const bool written = added && writer.WriteToFile(path, error);
    if (spriteMaterial != nullptr)
        DestroySingleObject(spriteMaterial);
    if (!made && error != nullptr)
        *error = "the shader or material class is not registered";
    else if (!added && error != nullptr && error->empty())
        *error = "the built-in objects could not be made";
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    return written;
}
