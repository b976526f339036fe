using System.Threading;

// Called from engine threads that attached themselves.
public static class WorkerCalls
{
    public static int ManagedThreadId()
    {
        return Thread.CurrentThread.ManagedThreadId;
    }
}
