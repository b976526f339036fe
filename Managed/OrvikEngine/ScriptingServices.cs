using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public sealed partial class GameObject
    {
        // Fills the caller's list instead of making an array.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetComponentsForListInternal(Type searchType, bool recursive, bool includeInactive, bool reverse, object resultList);

        public void GetComponents<T>(List<T> results) { GetComponentsForListInternal(typeof(T), false, true, false, results); }
        public void GetComponentsInChildren<T>(bool includeInactive, List<T> results) { GetComponentsForListInternal(typeof(T), true, includeInactive, false, results); }
        public void GetComponentsInParent<T>(bool includeInactive, List<T> results) { GetComponentsForListInternal(typeof(T), true, includeInactive, true, results); }

        // The first component whose engine class or script class has that name.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Component GetComponentByName(string type);
        public Component GetComponent(string type) { return GetComponentByName(type); }
    }

    public partial class Component
    {
        public void GetComponents<T>(List<T> results) { gameObject.GetComponents<T>(results); }
        public void GetComponentsInChildren<T>(bool includeInactive, List<T> results) { gameObject.GetComponentsInChildren<T>(includeInactive, results); }
        public void GetComponentsInParent<T>(bool includeInactive, List<T> results) { gameObject.GetComponentsInParent<T>(includeInactive, results); }
        public Component GetComponent(string type) { return gameObject.GetComponent(type); }
    }

    public partial class GUIUtility
    {
        // Whether an exception that left OnGUI was the GUI's own way out. The
        // GUI raises none of its own yet.
        static bool EndGUIFromException(Exception exception) { return false; }
    }
}
