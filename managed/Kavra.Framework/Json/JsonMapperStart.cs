using System;
using System.Runtime.ExceptionServices;

namespace Kavra.Json
{
    // The start-up's registration of the mapper's entries, held until the mapper is first used (any call of
    // JsonMapper), so that it runs before whatever that call does: the tables then read as if it had run at
    // start-up. Kept apart from JsonMapper, whose static tables are costly to set up.
    static class JsonMapperStart
    {
        static readonly object gate = new object();
        static Action pending;
        // No registration is held or running: the fast path of every mapper call.
        static volatile bool settled = true;
        // The registration is running on the thread holding the gate; its own mapper calls go straight through.
        static bool running;
        // A registration that failed fails every later use with its error, as it failed the start-up before the
        // entries were held: no call reads the tables it left half made.
        static ExceptionDispatchInfo failure;

        // A later start-up's registration replaces one not yet run: both make the same entries.
        internal static void Defer(Action registration)
        {
            lock (gate)
            {
                pending = registration;
                failure = null;
                settled = false;
            }
        }

        // Other threads wait here until the entries are made (Monitor re-enters for the registering thread).
        internal static void RunPending()
        {
            if (settled) return;
            lock (gate)
            {
                if (running || settled) return;
                if (failure == null)
                {
                    running = true;
                    try
                    {
                        if (pending != null) pending();
                        settled = true;
                        return;
                    }
                    catch (Exception e)
                    {
                        failure = ExceptionDispatchInfo.Capture(e);
                    }
                    finally
                    {
                        pending = null;
                        running = false;
                    }
                }
                failure.Throw();
            }
        }
    }
}
