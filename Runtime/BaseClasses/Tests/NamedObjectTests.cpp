/*
 * Checks where a name is stored: a common string is shared from a static buffer, and other text
 * gets a block under the object's memory label.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"
#include "Runtime/Containers/CommonString.h"

TEST(NamedObject, NamesShareCommonLiteralsAndAllocateUnderTheObjectsLabel)
{
    NamedObject* texture = dynamic_cast<NamedObject*>(Object::Produce(CLASS_TextAsset, 0, kMemTexture, kCreateRegistered));
    ASSERT_NE(texture, nullptr);
    // Compares addresses, not text: an unnamed object points at the shared literal.
    EXPECT_EQ(texture->GetName(), Orvik::CommonString::gLiteralEmpty);

    texture->SetName("Transform");
    EXPECT_EQ(texture->GetName(), Orvik::CommonString::gLiteral_Transform);

    texture->SetName("Cube");
    const char* cube = texture->GetName();
    EXPECT_STREQ(cube, "Cube");
    EXPECT_FALSE(Orvik::CommonString::IsInBuffer(cube));

    // The same name again keeps the block.
    std::string same("Cube");
    // The copy has another address than the literal, so an unchanged GetName pointer shows that
    // the text was compared.
    texture->SetName(same.c_str());
    EXPECT_EQ(texture->GetName(), cube);

    texture->SetName("");
    EXPECT_EQ(texture->GetName(), Orvik::CommonString::gLiteralEmpty);
    texture->SetName(nullptr);
    EXPECT_STREQ(texture->GetName(), "");
    DestroySingleObject(texture);
}

namespace
{
// Makes the label of the inherited m_Name readable.
class LabelCheckingObject : public NamedObject
{
public:
    LabelCheckingObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    MemLabelId NameLabel() const { return m_Name.get_memory_label(); }
};
} // namespace

TEST(NamedObject, NewNameIsAllocatedUnderTheObjectsLabel)
{
    LabelCheckingObject* object = ORVIK_NEW(LabelCheckingObject, kMemAudio)(kMemAudio, kCreateRegistered);
    // ORVIK_NEW assigns no instance ID, unlike Object::Produce, so this is a step of its own.
    Object::AllocateAndAssignInstanceID(object);
    object->SetName("Explosion 3");
    EXPECT_EQ(object->NameLabel(), kMemAudio);
    DestroySingleObject(object);
}
