// The attributes through which a script class tells the engine how its
// components may be added, and the helper the engine asks about them.
using System;
using System.Collections.Generic;

namespace OrvikEngine
{
    // The component types a script component needs on its game object: adding
    // the script adds each missing one first, and a component that one of them
    // meets cannot be removed while the script is there. Declared on a class,
    // it holds for every class derived from it.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true, Inherited = true)]
    public sealed partial class ComponentRequirementAttribute : Attribute
    {
        Type[] m_Types;
        public ComponentRequirementAttribute(params Type[] requiredComponents) { m_Types = requiredComponents; }
        public Type[] requiredComponents { get { return m_Types; } }
    }

    // A game object may hold only one component of the class that declares
    // this, counting every class derived from it.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = false, Inherited = false)]
    public sealed partial class DisallowMultipleInclusionAttribute : Attribute {}

    static partial class AttributeHelperEngine
    {
        // A class is an editor script when its assembly is marked as an editor
        // assembly.
        static bool CheckIsEditorScript(Type klass)
        {
            return klass != null && klass.Assembly.IsDefined(typeof(AssemblyIsEditorAssembly), false);
        }

        // The required component types of the class and its base classes, the
        // class's own first, each once; null when there are none.
        static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (Type type = klass; type != null; type = type.BaseType)
            {
                foreach (ComponentRequirementAttribute attribute in type.GetCustomAttributes(typeof(ComponentRequirementAttribute), false))
                {
                    if (attribute.requiredComponents == null)
                        continue;
                    foreach (Type requiredType in attribute.requiredComponents)
                    {
                        if (requiredType == null)
                            continue;
                        if (required == null)
                            required = new List<Type>();
                        if (!required.Contains(requiredType))
                            required.Add(requiredType);
                    }
                }
            }
            return required != null ? required.ToArray() : null;
        }

        // The nearest class of the ancestry, the class itself first, that
        // allows only one instance per game object; null when none does.
        static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            for (Type candidate = type; candidate != null; candidate = candidate.BaseType)
            {
                if (candidate.IsDefined(typeof(DisallowMultipleInclusionAttribute), false))
                    return candidate;
            }
            return null;
        }
    }
}
