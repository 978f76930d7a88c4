using System;
using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // The boot component as game code sees it: the domain of the latest start-up and whether the game's
    // assembly loaded into it. The component is native; this is its face.
    public sealed class InitKavra : Engine.Component
    {
        InitKavra() { }

        // The domain the latest start-up loaded the game into: this one while it is the latest, null in a
        // domain the boot component did not make or once a later start-up replaced it.
        public static AppDomain Appdomain { get { return IsLatestDomain() ? AppDomain.CurrentDomain : null; } }

        // True once the game's assembly loaded; false again after a hot reload.
        public static bool Success { get { return GetSuccess(); } }

        // Undoes the start-up and loads the first scene again, where the next start-up loads the game anew.
        // This domain stays the latest until that start-up replaces it.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void HotReload();

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsLatestDomain();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetSuccess();
    }
}
