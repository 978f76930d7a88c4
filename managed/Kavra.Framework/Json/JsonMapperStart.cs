using System;

namespace Kavra.Json
{
    // The start-up's registration of the mapper's entries, held until the mapper is first used (any call of
    // JsonMapper), so that it runs before whatever that call does: the tables then read as if it had run at
    // start-up. Kept apart from JsonMapper, whose static tables are costly to set up.
    static class JsonMapperStart
    {
        static readonly object gate = new object();
        static volatile Action pending;

        // A later start-up's registration replaces one not yet run: both make the same entries.
        internal static void Defer(Action registration)
        {
            lock (gate) pending = registration;
        }

        internal static void RunPending()
        {
            if (pending == null) return;
            lock (gate)
            {
                Action registration = pending;
                pending = null;  // the registration's own mapper calls find nothing pending
                if (registration != null) registration();
            }
        }
    }
}
