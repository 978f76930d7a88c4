using System;
using System.Collections.Generic;

namespace Kavra.Json
{
    // One JSON value as a tree node: an object (properties in the order read or added), an array, a string, a
    // number, a bool, or none (JsonType.None, the JSON null).
    public sealed class JsonData
    {
        JsonType type;
        object scalar;
        List<JsonData> items;
        List<KeyValuePair<string, JsonData>> properties;

        public JsonData() { }
        public JsonData(bool value) { type = JsonType.Boolean; scalar = value; }
        public JsonData(int value) { type = JsonType.Int; scalar = value; }
        public JsonData(long value) { type = JsonType.Long; scalar = value; }
        public JsonData(double value) { type = JsonType.Double; scalar = value; }
        public JsonData(string value)
        {
            if (value != null)
            {
                type = JsonType.String;
                scalar = value;
            }
        }

        public static JsonData NewObject() { var d = new JsonData(); d.SetType(JsonType.Object); return d; }
        public static JsonData NewArray() { var d = new JsonData(); d.SetType(JsonType.Array); return d; }

        public JsonType Type { get { return type; } }
        public bool IsObject { get { return type == JsonType.Object; } }
        public bool IsArray { get { return type == JsonType.Array; } }
        public bool IsString { get { return type == JsonType.String; } }
        public bool IsNull { get { return type == JsonType.None; } }
        // The scalar as read: string, int, long, double or bool; null for containers and none.
        public object Scalar { get { return scalar; } }

        public int Count
        {
            get
            {
                if (type == JsonType.Array) return items.Count;
                if (type == JsonType.Object) return properties.Count;
                throw new InvalidOperationException("A " + type + " JSON value has no items.");
            }
        }

        public JsonData this[int index]
        {
            get { RequireType(JsonType.Array); return items[index]; }
        }

        // The property's value; a missing property throws KeyNotFoundException. Setting adds or replaces.
        public JsonData this[string name]
        {
            get
            {
                JsonData value;
                if (!TryGet(name, out value)) throw new KeyNotFoundException("The JSON object has no property \"" + name + "\".");
                return value;
            }
            set
            {
                RequireType(JsonType.Object);
                for (int i = 0; i < properties.Count; i++)
                    if (properties[i].Key == name)
                    {
                        properties[i] = new KeyValuePair<string, JsonData>(name, value ?? new JsonData());
                        return;
                    }
                properties.Add(new KeyValuePair<string, JsonData>(name, value ?? new JsonData()));
            }
        }

        public bool TryGet(string name, out JsonData value)
        {
            RequireType(JsonType.Object);
            foreach (var p in properties)
                if (p.Key == name)
                {
                    value = p.Value;
                    return true;
                }
            value = null;
            return false;
        }

        public IList<KeyValuePair<string, JsonData>> Properties { get { RequireType(JsonType.Object); return properties; } }

        public void Add(JsonData item)
        {
            RequireType(JsonType.Array);
            items.Add(item ?? new JsonData());
        }

        public string ToJson()
        {
            var writer = new JsonWriter();
            Write(writer);
            return writer.ToString();
        }

        public override string ToString() { return type == JsonType.String ? (string)scalar : ToJson(); }

        internal void Write(JsonWriter writer)
        {
            switch (type)
            {
                case JsonType.None: writer.WriteNull(); break;
                case JsonType.String: writer.Write((string)scalar); break;
                case JsonType.Int: writer.Write((int)scalar); break;
                case JsonType.Long: writer.Write((long)scalar); break;
                case JsonType.Double: writer.Write((double)scalar); break;
                case JsonType.Boolean: writer.Write((bool)scalar); break;
                case JsonType.Array:
                    writer.WriteArrayStart();
                    foreach (var item in items) item.Write(writer);
                    writer.WriteArrayEnd();
                    break;
                case JsonType.Object:
                    writer.WriteObjectStart();
                    foreach (var p in properties)
                    {
                        writer.WritePropertyName(p.Key);
                        p.Value.Write(writer);
                    }
                    writer.WriteObjectEnd();
                    break;
            }
        }

        // Reads one value from the reader, which stands before it (or on a property name).
        internal static JsonData Read(JsonReader reader)
        {
            if (!reader.Read()) throw new JsonException("The JSON text is empty.");
            return FromToken(reader);
        }

        internal static JsonData FromToken(JsonReader reader)
        {
            switch (reader.Token)
            {
                case JsonToken.Null: return new JsonData();
                case JsonToken.String: return new JsonData((string)reader.Value);
                case JsonToken.Int: return new JsonData((int)reader.Value);
                case JsonToken.Long: return new JsonData((long)reader.Value);
                case JsonToken.Double: return new JsonData((double)reader.Value);
                case JsonToken.Boolean: return new JsonData((bool)reader.Value);
                case JsonToken.ArrayStart:
                {
                    JsonData array = NewArray();
                    while (reader.Read() && reader.Token != JsonToken.ArrayEnd) array.items.Add(FromToken(reader));
                    return array;
                }
                case JsonToken.ObjectStart:
                {
                    JsonData obj = NewObject();
                    while (reader.Read() && reader.Token == JsonToken.PropertyName)
                    {
                        string name = (string)reader.Value;
                        reader.Read();
                        obj[name] = FromToken(reader);
                    }
                    return obj;
                }
                default:
                    throw new JsonException("Unexpected " + reader.Token + " in the JSON text.");
            }
        }

        void SetType(JsonType t)
        {
            type = t;
            if (t == JsonType.Array) items = new List<JsonData>();
            if (t == JsonType.Object) properties = new List<KeyValuePair<string, JsonData>>();
        }

        void RequireType(JsonType t)
        {
            if (type != t) throw new InvalidOperationException("The JSON value is a " + type + ", not a " + t + ".");
        }
    }
}
