using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Linq.Expressions;
using System.Reflection;

namespace Kavra.Json
{
    public delegate void ExporterFunc<T>(T obj, JsonWriter writer);
    public delegate TValue ImporterFunc<TJson, TValue>(TJson input);

    // Turns objects into JSON text and back, through the public fields and read-write properties of their
    // classes, lists, arrays and string-keyed dictionaries. Per-type exporters (value → JSON) and importers
    // (JSON value of one kind → value) registered here take precedence over the built-in handling; a later
    // registration for the same type (or pair of types) replaces the earlier one in its place.
    //
    // The tables belong to the domain (managed statics): every start-up registers its entries again.
    // Writing and reading refuse nesting deeper than MaxDepth, so a cycle of references or hostile input is a
    // JsonException rather than a stack overflow. A JSON value an importer cannot parse raises the parser's own
    // FormatException or OverflowException.
    public static class JsonMapper
    {
        public const int MaxDepth = JsonReader.DefaultMaxDepth;

        sealed class Tables
        {
            public Dictionary<Type, Action<object, JsonWriter>> exporters = new Dictionary<Type, Action<object, JsonWriter>>();
            public Dictionary<KeyValuePair<Type, Type>, Func<object, object>> importers = new Dictionary<KeyValuePair<Type, Type>, Func<object, object>>();
            public List<string> entries = new List<string>();

            public Tables Copy()
            {
                var t = new Tables();
                t.exporters = new Dictionary<Type, Action<object, JsonWriter>>(exporters);
                t.importers = new Dictionary<KeyValuePair<Type, Type>, Func<object, object>>(importers);
                t.entries = new List<string>(entries);
                return t;
            }
        }

        sealed class Member
        {
            public string name;
            public Type type;
            public bool canRead, canWrite;
            public Func<object, object> Get;
            public Action<object, object> Set;

            // Compiled accessors for members of public classes; reflection for the rest (a compiled accessor
            // could not reach a non-public type, and would write into a copy of a boxed struct).
            public static Member Of(Type owner, MemberInfo info, Type type, bool canRead, bool canWrite)
            {
                var m = new Member { name = info.Name, type = type, canRead = canRead, canWrite = canWrite };
                var field = info as FieldInfo;
                var property = info as PropertyInfo;
                if (owner.IsVisible && !owner.IsValueType && type.IsVisible)
                {
                    ParameterExpression target = Expression.Parameter(typeof(object), "target");
                    ParameterExpression value = Expression.Parameter(typeof(object), "value");
                    Expression typed = Expression.Convert(target, owner);
                    Expression access = field != null ? Expression.Field(typed, field) : Expression.Property(typed, property);
                    if (canRead)
                        m.Get = Expression.Lambda<Func<object, object>>(Expression.Convert(access, typeof(object)), target).Compile();
                    if (canWrite)
                        m.Set = Expression.Lambda<Action<object, object>>(Expression.Assign(access, Expression.Convert(value, type)), target, value).Compile();
                    return m;
                }
                if (field != null)
                {
                    m.Get = field.GetValue;
                    m.Set = field.SetValue;
                }
                else
                {
                    m.Get = t => property.GetValue(t, null);
                    m.Set = (t, v) => property.SetValue(t, v, null);
                }
                return m;
            }
        }

        static readonly object registrationLock = new object();
        // Replaced whole on each registration, so readers on any thread see a complete table without locking.
        static volatile Tables tables = new Tables();
        static readonly Dictionary<Type, Member[]> members = new Dictionary<Type, Member[]>();

        public static void RegisterExporter<T>(ExporterFunc<T> exporter)
        {
            if (exporter == null) throw new ArgumentNullException("exporter");
            JsonMapperStart.RunPending();
            lock (registrationLock)
            {
                Tables next = tables.Copy();
                next.exporters[typeof(T)] = (obj, writer) => exporter((T)obj, writer);
                Note(next, "exporter " + typeof(T));
                tables = next;
            }
        }

        public static void RegisterImporter<TJson, TValue>(ImporterFunc<TJson, TValue> importer)
        {
            if (importer == null) throw new ArgumentNullException("importer");
            JsonMapperStart.RunPending();
            lock (registrationLock)
            {
                Tables next = tables.Copy();
                next.importers[new KeyValuePair<Type, Type>(typeof(TJson), typeof(TValue))] = input => importer((TJson)input);
                Note(next, "importer " + typeof(TJson) + " " + typeof(TValue));
                tables = next;
            }
        }

        // The registered entries in registration order ("exporter T", "importer TJson TValue").
        public static IList<string> RegisteredEntries
        {
            get
            {
                JsonMapperStart.RunPending();
                return tables.entries.AsReadOnly();
            }
        }

        // Removes every registered exporter and importer.
        public static void UnregisterAll()
        {
            JsonMapperStart.RunPending();
            lock (registrationLock) tables = new Tables();
        }

        public static string ToJson(object obj)
        {
            var writer = new JsonWriter();
            ToJson(obj, writer);
            return writer.ToString();
        }

        public static void ToJson(object obj, JsonWriter writer)
        {
            if (writer == null) throw new ArgumentNullException("writer");
            JsonMapperStart.RunPending();
            WriteValue(obj, writer, tables, 0);
        }

        public static JsonData ToObject(string json) { return ToObject<JsonData>(json); }

        public static T ToObject<T>(string json) { return (T)ToObject(json, typeof(T)); }

        public static object ToObject(string json, Type type)
        {
            if (type == null) throw new ArgumentNullException("type");
            JsonMapperStart.RunPending();
            var reader = new JsonReader(json);
            if (!reader.Read()) throw new JsonException("The JSON text is empty.");
            object value = ReadValue(type, reader, tables);
            reader.Read();  // refuses text after the value
            return value;
        }

        static void Note(Tables t, string entry)
        {
            if (!t.entries.Contains(entry)) t.entries.Add(entry);
        }

        static void WriteValue(object obj, JsonWriter writer, Tables t, int depth)
        {
            if (obj == null)
            {
                writer.WriteNull();
                return;
            }
            Type type = obj.GetType();
            Action<object, JsonWriter> exporter;
            if (t.exporters.TryGetValue(type, out exporter))
            {
                exporter(obj, writer);
                return;
            }
            var data = obj as JsonData;
            if (data != null)
            {
                if (writer.Depth + 1 >= MaxDepth && (data.IsArray || data.IsObject)) throw TooDeep();
                data.Write(writer);
                return;
            }
            var text = obj as string;
            if (text != null)
            {
                writer.Write(text);
                return;
            }
            if (type.IsEnum) obj = Convert.ChangeType(obj, Enum.GetUnderlyingType(type), CultureInfo.InvariantCulture);
            switch (Type.GetTypeCode(obj.GetType()))
            {
                case TypeCode.Boolean: writer.Write((bool)obj); return;
                case TypeCode.Char: writer.Write(obj.ToString()); return;
                case TypeCode.SByte: writer.Write((int)(sbyte)obj); return;
                case TypeCode.Byte: writer.Write((int)(byte)obj); return;
                case TypeCode.Int16: writer.Write((int)(short)obj); return;
                case TypeCode.UInt16: writer.Write((int)(ushort)obj); return;
                case TypeCode.Int32: writer.Write((int)obj); return;
                case TypeCode.UInt32: writer.Write((long)(uint)obj); return;
                case TypeCode.Int64: writer.Write((long)obj); return;
                case TypeCode.UInt64: writer.Write((ulong)obj); return;
                case TypeCode.Single: writer.Write((double)(float)obj); return;
                case TypeCode.Double: writer.Write((double)obj); return;
                case TypeCode.Decimal: writer.Write((decimal)obj); return;
            }
            if (depth >= MaxDepth) throw TooDeep();
            var dictionary = obj as IDictionary;
            if (dictionary != null)
            {
                writer.WriteObjectStart();
                foreach (DictionaryEntry entry in dictionary)
                {
                    writer.WritePropertyName(Convert.ToString(entry.Key, CultureInfo.InvariantCulture));
                    WriteValue(entry.Value, writer, t, depth + 1);
                }
                writer.WriteObjectEnd();
                return;
            }
            var sequence = obj as IEnumerable;
            if (sequence != null)
            {
                writer.WriteArrayStart();
                foreach (object item in sequence) WriteValue(item, writer, t, depth + 1);
                writer.WriteArrayEnd();
                return;
            }
            writer.WriteObjectStart();
            foreach (Member m in MembersOf(type))
            {
                if (!m.canRead) continue;
                writer.WritePropertyName(m.name);
                WriteValue(m.Get(obj), writer, t, depth + 1);
            }
            writer.WriteObjectEnd();
        }

        // Reads the value the reader stands on as `type`.
        static object ReadValue(Type type, JsonReader reader, Tables t)
        {
            if (type == typeof(JsonData)) return JsonData.FromToken(reader);
            switch (reader.Token)
            {
                case JsonToken.Null:
                    if (type.IsValueType && Nullable.GetUnderlyingType(type) == null)
                        throw new JsonException("Can't assign null to a " + type + ".");
                    return null;
                case JsonToken.String:
                case JsonToken.Int:
                case JsonToken.Long:
                case JsonToken.Double:
                case JsonToken.Boolean:
                    return Import(reader.Value, type, t);
                case JsonToken.ArrayStart:
                    return ReadArray(type, reader, t);
                case JsonToken.ObjectStart:
                    return ReadObject(type, reader, t);
                default:
                    throw new JsonException("Unexpected " + reader.Token + " in the JSON text.");
            }
        }

        static object Import(object value, Type type, Tables t)
        {
            Type target = Nullable.GetUnderlyingType(type) ?? type;
            Type json = value.GetType();
            Func<object, object> importer;
            if (t.importers.TryGetValue(new KeyValuePair<Type, Type>(json, target), out importer)) return importer(value);
            if (target.IsAssignableFrom(json)) return value;
            if (target.IsEnum && (json == typeof(int) || json == typeof(long))) return Enum.ToObject(target, value);
            bool integral = json == typeof(int) || json == typeof(long);
            switch (Type.GetTypeCode(target))
            {
                case TypeCode.SByte:
                case TypeCode.Byte:
                case TypeCode.Int16:
                case TypeCode.UInt16:
                case TypeCode.Int32:
                case TypeCode.UInt32:
                case TypeCode.Int64:
                case TypeCode.UInt64:
                case TypeCode.Single:
                    if (integral) return Convert.ChangeType(value, target, CultureInfo.InvariantCulture);
                    break;
                case TypeCode.Double:
                case TypeCode.Decimal:
                    if (integral || json == typeof(double)) return Convert.ChangeType(value, target, CultureInfo.InvariantCulture);
                    break;
            }
            throw new JsonException("Can't assign the JSON " + json.Name + " " + Show(value) + " to a " + type + ".");
        }

        static object ReadArray(Type type, JsonReader reader, Tables t)
        {
            Type element;
            IList list;
            if (type.IsArray)
            {
                element = type.GetElementType();
                list = new ArrayList();
            }
            else if (typeof(IList).IsAssignableFrom(type) && !type.IsAbstract && !type.IsInterface)
            {
                list = (IList)Activator.CreateInstance(type);
                element = type.IsGenericType ? type.GetGenericArguments()[0] : typeof(object);
            }
            else if (type == typeof(object))
            {
                return JsonData.FromToken(reader);
            }
            else
            {
                throw new JsonException("Can't read a JSON array as a " + type + ".");
            }
            while (reader.Read() && reader.Token != JsonToken.ArrayEnd) list.Add(ReadValue(element, reader, t));
            if (!type.IsArray) return list;
            Array array = Array.CreateInstance(element, list.Count);
            list.CopyTo(array, 0);
            return array;
        }

        static object ReadObject(Type type, JsonReader reader, Tables t)
        {
            if (type == typeof(object)) return JsonData.FromToken(reader);
            if (typeof(IDictionary).IsAssignableFrom(type) && !type.IsAbstract && !type.IsInterface)
            {
                var dictionary = (IDictionary)Activator.CreateInstance(type);
                Type[] args = type.IsGenericType ? type.GetGenericArguments() : new[] { typeof(string), typeof(object) };
                while (reader.Read() && reader.Token == JsonToken.PropertyName)
                {
                    object key = args[0] == typeof(string) ? reader.Value : Import(reader.Value, args[0], t);
                    reader.Read();
                    dictionary[key] = ReadValue(args[1], reader, t);
                }
                return dictionary;
            }
            if (type.IsAbstract || type.IsInterface || type.IsPrimitive || type == typeof(string))
                throw new JsonException("Can't read a JSON object as a " + type + ".");
            object obj;
            try
            {
                obj = Activator.CreateInstance(type, true);
            }
            catch (MissingMethodException e)
            {
                throw new JsonException("A " + type + " has no parameterless constructor to read into.", e);
            }
            Member[] all = MembersOf(type);
            while (reader.Read() && reader.Token == JsonToken.PropertyName)
            {
                Member m = Find(all, (string)reader.Value);
                reader.Read();
                if (m == null || !m.canWrite)
                {
                    Skip(reader);
                    continue;
                }
                m.Set(obj, ReadValue(m.type, reader, t));
            }
            return obj;
        }

        static void Skip(JsonReader reader)
        {
            if (reader.Token != JsonToken.ArrayStart && reader.Token != JsonToken.ObjectStart) return;
            int depth = reader.Depth;
            while (reader.Read() && reader.Depth >= depth) { }
        }

        static Member Find(Member[] all, string name)
        {
            foreach (Member m in all)
                if (m.name == name) return m;
            return null;
        }

        static Member[] MembersOf(Type type)
        {
            lock (members)
            {
                Member[] found;
                if (members.TryGetValue(type, out found)) return found;
                // Delegates are behaviour, not data: listeners and callbacks are neither written nor read.
                var list = new List<Member>();
                foreach (FieldInfo f in type.GetFields(BindingFlags.Public | BindingFlags.Instance))
                    if (!typeof(Delegate).IsAssignableFrom(f.FieldType))
                        list.Add(Member.Of(type, f, f.FieldType, true, !f.IsInitOnly));
                foreach (PropertyInfo p in type.GetProperties(BindingFlags.Public | BindingFlags.Instance))
                {
                    if (p.GetIndexParameters().Length != 0 || typeof(Delegate).IsAssignableFrom(p.PropertyType)) continue;
                    list.Add(Member.Of(type, p, p.PropertyType, p.GetGetMethod() != null, p.GetSetMethod() != null));
                }
                found = list.ToArray();
                members[type] = found;
                return found;
            }
        }

        static JsonException TooDeep() { return new JsonException("The value is nested deeper than " + MaxDepth + " levels."); }

        static string Show(object value)
        {
            if (value is string) return "\"" + value + "\"";
            var f = value as IFormattable;
            return f != null ? f.ToString(null, CultureInfo.InvariantCulture) : value.ToString();
        }
    }
}
