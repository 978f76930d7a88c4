using System;
using System.Globalization;
using System.Text;

namespace Kavra.Json
{
    // Writes JSON text, culture-free: numbers always in the point-decimal form whatever the current culture.
    // A double that has no JSON number (NaN, the infinities) is written as the string of its invariant text,
    // which the float and double importers read back.
    public sealed class JsonWriter
    {
        readonly StringBuilder text;
        // Per open container: whether something was written in it yet.
        bool[] hasItem = new bool[16];
        int depth;
        bool afterName;

        public JsonWriter() : this(new StringBuilder()) { }
        public JsonWriter(StringBuilder into) { text = into ?? new StringBuilder(); }

        public int Depth { get { return depth; } }
        public StringBuilder TextBuilder { get { return text; } }
        public override string ToString() { return text.ToString(); }

        public void WriteObjectStart() { BeforeValue(); text.Append('{'); Open(); }
        public void WriteObjectEnd() { Close(); text.Append('}'); }
        public void WriteArrayStart() { BeforeValue(); text.Append('['); Open(); }
        public void WriteArrayEnd() { Close(); text.Append(']'); }

        public void WritePropertyName(string name)
        {
            if (name == null) throw new ArgumentNullException("name");
            if (depth == 0 || afterName) throw new InvalidOperationException("A property name belongs inside an object, before its value.");
            Separate();
            Quote(name);
            text.Append(':');
            afterName = true;
        }

        public void Write(string value)
        {
            BeforeValue();
            if (value == null) text.Append("null");
            else Quote(value);
        }
        public void Write(bool value) { BeforeValue(); text.Append(value ? "true" : "false"); }
        public void Write(int value) { BeforeValue(); text.Append(value.ToString(CultureInfo.InvariantCulture)); }
        public void Write(long value) { BeforeValue(); text.Append(value.ToString(CultureInfo.InvariantCulture)); }
        public void Write(ulong value) { BeforeValue(); text.Append(value.ToString(CultureInfo.InvariantCulture)); }
        public void Write(decimal value) { BeforeValue(); text.Append(value.ToString(CultureInfo.InvariantCulture)); }
        public void Write(double value)
        {
            if (double.IsNaN(value) || double.IsInfinity(value))
            {
                Write(value.ToString(CultureInfo.InvariantCulture));
                return;
            }
            BeforeValue();
            string r = value.ToString("R", CultureInfo.InvariantCulture);
            text.Append(r);
            // Keeps a fraction so that the value reads back as a double, not an integer.
            if (r.IndexOf('.') < 0 && r.IndexOf('E') < 0) text.Append(".0");
        }
        public void WriteNull() { BeforeValue(); text.Append("null"); }

        void Open()
        {
            depth++;
            if (depth >= hasItem.Length) Array.Resize(ref hasItem, hasItem.Length * 2);
            hasItem[depth] = false;
        }

        void Close()
        {
            if (depth == 0 || afterName) throw new InvalidOperationException("No open container to close here.");
            depth--;
            if (depth > 0) hasItem[depth] = true;
        }

        void BeforeValue()
        {
            if (afterName)
            {
                afterName = false;
                return;
            }
            Separate();
        }

        void Separate()
        {
            if (depth == 0) return;
            if (hasItem[depth]) text.Append(',');
            hasItem[depth] = true;
        }

        void Quote(string s)
        {
            text.Append('"');
            int run = 0;
            for (int i = 0; i < s.Length; i++)
            {
                char c = s[i];
                if (c >= ' ' && c != '"' && c != '\\') continue;
                text.Append(s, run, i - run);
                switch (c)
                {
                    case '"': text.Append("\\\""); break;
                    case '\\': text.Append("\\\\"); break;
                    case '\n': text.Append("\\n"); break;
                    case '\r': text.Append("\\r"); break;
                    case '\t': text.Append("\\t"); break;
                    case '\b': text.Append("\\b"); break;
                    case '\f': text.Append("\\f"); break;
                    default: text.Append("\\u").Append(((int)c).ToString("x4", CultureInfo.InvariantCulture)); break;
                }
                run = i + 1;
            }
            text.Append(s, run, s.Length - run).Append('"');
        }
    }
}
