using System;
using System.Collections.Generic;

namespace StartupProbes
{
    // Static methods a game's data may list to run once at start-up: every
    // call is recorded, and the native test reads the record.
    public class StartupMethodProbes
    {
        static List<string> s_Calls = new List<string>();

        internal static void Record(string name) { s_Calls.Add(name); }

        public static void EngineFirst() { Record("EngineFirst"); }
        static void GameFirst() { Record("GameFirst"); }
        public static void GameSecond() { Record("GameSecond"); }
        public static void Throws()
        {
            Record("Throws");
            throw new InvalidOperationException("start-up probe failed");
        }
        public static void TakesArgument(int value) { Record("TakesArgument " + value); }
        public void Instance() { Record("Instance"); }

        // The calls so far, joined by commas; the record starts anew.
        public static string TakeCalls()
        {
            string calls = string.Join(",", s_Calls);
            s_Calls.Clear();
            return calls;
        }
    }

    public class StartupBase
    {
        public static void Inherited() { StartupMethodProbes.Record("Inherited"); }
    }

    public class StartupDerived : StartupBase
    {
    }

    public class GenericStartup<T>
    {
        public static void Run() { StartupMethodProbes.Record("Generic " + typeof(T).Name); }
    }
}
