using System;

namespace Engine
{
    // Components of a type anywhere in the loaded scenes. For a game class: every adaptor hosting one (the
    // all form), or the first instance itself (the one form).
    public partial class Object
    {
        public static T[] FindComponents<T>() where T : Object { return (T[])FindComponents(typeof(T)); }
        public static Object[] FindComponents(Type type)
        {
            if (type == null) throw new ArgumentNullException("type");
            return (Object[])Internal.Redirected.FindComponents(type);
        }
        public static T FindComponent<T>() where T : Object { return FindComponent(typeof(T)) as T; }
        public static Object FindComponent(Type type)
        {
            if (type == null) throw new ArgumentNullException("type");
            return (Object)Internal.Redirected.FindComponent(type);
        }
    }
}
