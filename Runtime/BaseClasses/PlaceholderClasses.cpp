/*
 * Lets classes without an implementation be registered, produced and identified by class ID. The
 * row macros expand into a table whose factories make a PlaceholderObject, which behaves as its
 * C++ base but reports the row's class ID. RegisterPlaceholderClasses only records callbacks; when
 * one runs, it looks up its row and registers the missing bases before the class itself.
 * RegisterPlaceholderClassNow takes the same path at once.
 */
#include "Runtime/BaseClasses/PlaceholderClasses.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
enum PlaceholderFlags
{
    kPlaceholderConcrete,
    kPlaceholderAbstract,
    kPlaceholderSealed,
};

// A behaviour of a class not built yet has no update lists to join.
class PlaceholderBehaviour : public Behaviour
{
public:
    PlaceholderBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Selects the C++ type to derive from: the base itself, except that Behaviour is replaced by
// PlaceholderBehaviour, whose manager hooks do nothing.
template <class TBase> struct PlaceholderBase
{
    typedef TBase type;
};
template <> struct PlaceholderBase<Behaviour>
{
    typedef PlaceholderBehaviour type;
};

// An object of a class that is not built yet: its C++ base's behaviour under
// the class's own ID.
template <int kClassID, class TBase> class PlaceholderObject final : public PlaceholderBase<TBase>::type
{
public:
    PlaceholderObject(MemLabelId label, ObjectCreationMode mode) : PlaceholderBase<TBase>::type(label, mode) {}
    // An AudioSource row answers 82 although its C++ type derives from Behaviour, so tests by
    // class ID see the row's class and not the C++ base.
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(PlaceholderObject, label)(label, mode); }
};

struct PlaceholderClassRow
{
    int classID;
    int superClassID;
    const char* name;
    int size;
    Object::FactoryFunction* factory;
    bool isAbstract;
    bool isSealed;
    // Registers the C++ base, for rows whose base class is built.
    ClassCallback* registerBuiltBase;
};

// Abstract rows get a null factory, while concrete and sealed ones both get PRODUCE. The unary
// plus turns the captureless lambda into the plain function pointer the row stores.
#define ORVIK_PLACEHOLDER_ROW(id, className, superID, CppBase, flags)                                                                      \
    {id,                                                                                                                                   \
     superID,                                                                                                                              \
     #className,                                                                                                                           \
     static_cast<int>(sizeof(PlaceholderObject<id, CppBase>)),                                                                             \
     (flags) == kPlaceholderAbstract ? nullptr : &PlaceholderObject<id, CppBase>::PRODUCE,                                                 \
     (flags) == kPlaceholderAbstract,                                                                                                      \
     (flags) == kPlaceholderSealed,                                                                                                        \
     +[]() { CppBase::RegisterClass(); }},

const PlaceholderClassRow s_PlaceholderClasses[] = {ORVIK_PLACEHOLDER_CLASSES(ORVIK_PLACEHOLDER_ROW)
                                                        ORVIK_STAND_IN_CLASSES(ORVIK_PLACEHOLDER_ROW)};
#undef ORVIK_PLACEHOLDER_ROW

const PlaceholderClassRow* FindPlaceholderRow(int classID)
{
    for (const PlaceholderClassRow& row : s_PlaceholderClasses)
    {
        if (row.classID == classID)
            return &row;
    }
    return nullptr;
}

// Registers the base first, whether it is a placeholder too or a built class.
void RegisterPlaceholderRow(const PlaceholderClassRow& row)
{
    // Bases cannot be left to class ID order, since a base may have the higher ID. SpringJoint2D
    // (231) needs 229, which needs 230, which needs Behaviour (8). Class 8 has no row, so if it is
    // still unregistered the recursion ends in registerBuiltBase; then 230, 229 and 231 are
    // registered as the calls return.
    if (Object::ClassIDToRTTI(row.superClassID) == nullptr && !RegisterBuiltClassNow(row.superClassID))
    {
        if (const PlaceholderClassRow* base = FindPlaceholderRow(row.superClassID))
            RegisterPlaceholderRow(*base);
        else
            row.registerBuiltBase();
    }
    Object::RegisterClass(row.classID, row.superClassID, row.name, row.size, row.factory, row.isAbstract, row.isSealed);
}

// The class ID is a template argument because the callback is called without one, so each ID needs
// its own function.
template <int kClassID> void RegisterPlaceholderClass()
{
    // A built class deriving from this one may have registered it already.
    if (Object::ClassIDToRTTI(kClassID) != nullptr)
        return;
    if (const PlaceholderClassRow* row = FindPlaceholderRow(kClassID))
        RegisterPlaceholderRow(*row);
}
} // namespace

// A placeholder may be named by several registration lists (the object
// model registers them all, the modules their own): the first one counts.
#define ORVIK_PLACEHOLDER_REGISTER_FUNCTION(id, className, superID, CppBase, flags)                                                        \
    void RegisterClass_##className()                                                                                                       \
    {                                                                                                                                      \
        if (!HasInitializeClassCallback(id))                                                                                               \
            RegisterInitializeClassCallback(id, &RegisterPlaceholderClass<id>, nullptr, nullptr, nullptr);                                 \
    }
ORVIK_PLACEHOLDER_CLASSES(ORVIK_PLACEHOLDER_REGISTER_FUNCTION)
#undef ORVIK_PLACEHOLDER_REGISTER_FUNCTION

void RegisterPlaceholderClassNow(int classID)
{
    // RegisterPlaceholderRow checks only the base's record, not the row's own, so its callers have
    // to make this test first.
    if (Object::ClassIDToRTTI(classID) != nullptr)
        return;
    if (const PlaceholderClassRow* row = FindPlaceholderRow(classID))
        RegisterPlaceholderRow(*row);
}

void RegisterPlaceholderClasses()
{
// The class records come later, when the callbacks run. A row added to either list is picked up
// here without further changes.
#define ORVIK_PLACEHOLDER_CALL(id, className, superID, CppBase, flags) RegisterClass_##className();
    ORVIK_PLACEHOLDER_CLASSES(ORVIK_PLACEHOLDER_CALL)
#undef ORVIK_PLACEHOLDER_CALL
#define ORVIK_STAND_IN_CALL(id, className, superID, CppBase, flags) RegisterStandInClassCallback(id, &RegisterPlaceholderClass<id>);
    ORVIK_STAND_IN_CLASSES(ORVIK_STAND_IN_CALL)
#undef ORVIK_STAND_IN_CALL
}
