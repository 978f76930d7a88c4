using System;

namespace Kavra.Core
{
    // Marks members that tooling should leave out of class binding; nothing at run time reads it.
    [AttributeUsage(AttributeTargets.All)]
    public class ClassBindIgnoreAttribute : Attribute
    {
    }
}
