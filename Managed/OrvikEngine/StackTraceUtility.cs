using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace OrvikEngine
{
    // Turns managed stack traces into the engine's log form: one frame a
    // line, "Class:Method(Parameter types) (at <file>:<line>)", with the
    // project folder cut from the file paths.
    public static partial class StackTraceUtility
    {
        static string projectFolder = "";

        static void SetProjectFolder(string folder)
        {
            projectFolder = folder ?? "";
        }

        public static string ExtractStackTrace()
        {
            return ExtractFormattedStackTrace(new StackTrace(1, true));
        }

        static void ExtractStringFromExceptionInternal(object exceptionObject, out string message, out string stackTrace)
        {
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an object that is not an exception");
            StringBuilder trace = new StringBuilder();
            message = "";
            string separator = "";
            while (exception != null)
            {
                string text = exception.Message;
                string line = text != null && text.Trim().Length != 0 ? exception.GetType().Name + ": " + text : exception.GetType().Name;
                if (message.Length == 0)
                    message = line;
                else
                    trace.Append(separator).Append("Rethrow as ").Append(line).Append("\n");
                trace.Append(ExtractFormattedStackTrace(new StackTrace(exception, true)));
                separator = "";
                exception = exception.InnerException;
            }
            stackTrace = trace.ToString();
        }

        static string PostprocessStacktrace(string trace, bool keepAll)
        {
            if (trace == null)
                return "";
            string[] lines = trace.Split('\n');
            StringBuilder result = new StringBuilder(trace.Length);
            foreach (string line in lines)
            {
                if (line.Length == 0)
                    continue;
                if (!keepAll && line.StartsWith("OrvikEngine.StackTraceUtility:"))
                    continue;
                result.Append(line).Append('\n');
            }
            return result.ToString();
        }

        static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder text = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                if (type.Namespace != null && type.Namespace.Length != 0)
                    text.Append(type.Namespace).Append('.');
                text.Append(type.Name).Append(':').Append(method.Name).Append('(');
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        text.Append(", ");
                    text.Append(parameters[p].ParameterType.Name);
                }
                text.Append(')');
                string file = frame.GetFileName();
                if (file != null)
                {
                    file = file.Replace('\\', '/');
                    if (projectFolder.Length != 0 && file.StartsWith(projectFolder))
                        file = file.Substring(projectFolder.Length);
                    text.Append(" (at ").Append(file).Append(':').Append(frame.GetFileLineNumber()).Append(')');
                }
                text.Append('\n');
            }
            return text.ToString();
        }
    }
}
