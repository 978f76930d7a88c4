using System;
using System.Collections;
using System.Collections.Generic;
using System.ComponentModel;
using System.Globalization;

namespace Kavra.Core.Internal
{
    // Helpers the native value tools call for what only the runtime can do by nature: generic collections of a
    // type known by name, decimals, enum boxing and the runtime's type converters. Nothing here is for game code.
    internal static class ToolsSupport
    {
        // A type by assembly-qualified or full name, searching every loaded assembly; null when none has it.
        internal static Type Resolve(string name)
        {
            if (string.IsNullOrEmpty(name)) return null;
            Type type = Type.GetType(name, false);
            if (type != null) return type;
            foreach (var assembly in AppDomain.CurrentDomain.GetAssemblies())
            {
                type = assembly.GetType(name, false);
                if (type != null) return type;
            }
            return null;
        }

        // The declared type of a field or property (searching the base types too), as an assembly-qualified
        // name; null when there is no such member.
        internal static string FieldTypeName(string ownerType, string field)
        {
            return DeclaredTypeName(ownerType, type => { var info = type.GetField(field, DeclaredMembers); return info != null ? info.FieldType : null; });
        }

        internal static string PropertyTypeName(string ownerType, string property)
        {
            return DeclaredTypeName(ownerType, type => { var info = type.GetProperty(property, DeclaredMembers); return info != null ? info.PropertyType : null; });
        }

        const System.Reflection.BindingFlags DeclaredMembers = System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.Static |
            System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.DeclaredOnly;

        static string DeclaredTypeName(string ownerType, Func<Type, Type> memberTypeIn)
        {
            for (Type type = Resolve(ownerType); type != null; type = type.BaseType)
            {
                Type declared = memberTypeIn(type);
                if (declared != null) return declared.AssemblyQualifiedName;
            }
            return null;
        }

        // The element type of an array or of a List<T>, as an assembly-qualified name; null for anything else.
        internal static string ElementTypeName(string collectionType)
        {
            Type type = Resolve(collectionType);
            if (type == null) return null;
            Type element = null;
            if (type.IsArray) element = type.GetElementType();
            else if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>)) element = type.GetGenericArguments()[0];
            return element == null ? null : element.AssemblyQualifiedName;
        }

        internal static bool IsArray(string collectionType)
        {
            Type type = Resolve(collectionType);
            return type != null && type.IsArray;
        }

        // A new empty List<T> of the element type.
        internal static object NewList(string elementType)
        {
            Type element = Resolve(elementType);
            if (element == null) throw new TypeLoadException("No loaded assembly defines " + elementType);
            return Activator.CreateInstance(typeof(List<>).MakeGenericType(element));
        }

        // Appends item; false (and nothing appended) when it is not assignable to the element type.
        internal static bool AddItem(object list, object item)
        {
            var typed = (IList)list;
            Type element = list.GetType().GetGenericArguments()[0];
            if (item != null && !element.IsInstanceOfType(item)) return false;
            if (item == null && element.IsValueType && Nullable.GetUnderlyingType(element) == null) return false;
            typed.Add(item);
            return true;
        }

        // The list's items as a new array of its element type.
        internal static object ToArray(object list)
        {
            var typed = (IList)list;
            Array array = Array.CreateInstance(list.GetType().GetGenericArguments()[0], typed.Count);
            typed.CopyTo(array, 0);
            return array;
        }

        internal static object ParseDecimal(string text)
        {
            return decimal.Parse(text, NumberStyles.Number, CultureInfo.InvariantCulture);
        }

        // The enum constant of that number (the caller has checked the range).
        internal static object EnumFromNumber(string enumType, long value)
        {
            Type type = Resolve(enumType);
            if (type == null || !type.IsEnum) throw new ArgumentException(enumType + " is not an enum type.", "enumType");
            return Enum.ToObject(type, value);
        }

        // A default instance of a value type, null for a reference type.
        internal static object DefaultOf(string typeName)
        {
            Type type = Resolve(typeName);
            return type != null && type.IsValueType ? Activator.CreateInstance(type) : null;
        }

        // value converted to the destination type by the runtime's type converters, in the invariant culture.
        // Failures are reported through the log (the texts are the framework's) and give the default.
        internal static object ConvertSimpleType(object value, string destinationTypeName)
        {
            Type destination = Resolve(destinationTypeName);
            if (destination == null) throw new TypeLoadException("No loaded assembly defines " + destinationTypeName);
            if (value == null || destination.IsInstanceOfType(value) && value.GetType() == destination) return value;
            var text = value as string;
            if (text == null || text.Length != 0)
            {
                try
                {
                    TypeConverter converter = TypeDescriptor.GetConverter(destination);
                    if (converter.CanConvertFrom(value.GetType()))
                        return converter.ConvertFrom(null, CultureInfo.InvariantCulture, value);
                    converter = TypeDescriptor.GetConverter(value.GetType());
                    if (!converter.CanConvertTo(destination))
                        Log.PrintError("无法转换成类型：'" + value + "' ==> " + destination);
                    return converter.ConvertTo(null, CultureInfo.InvariantCulture, value, destination);
                }
                catch (Exception e)
                {
                    Log.PrintError("类型转换出错：'" + value + "' ==> " + destination + "\n" + e.Message);
                }
            }
            return destination.IsValueType ? Activator.CreateInstance(destination) : null;
        }
    }
}
