using System;
using System.Globalization;
using System.Text;

namespace Kavra.Json
{
    // Reads JSON text token by token. Numbers are read culture-free: an integer that fits 32 bits is an Int,
    // one that fits 64 bits a Long, anything else a Double. Nesting deeper than MaxDepth is refused, so hostile
    // input cannot exhaust the stack of a recursive consumer.
    public sealed class JsonReader
    {
        public const int DefaultMaxDepth = 128;

        readonly string text;
        int pos;
        int depth;
        // Per open container: true for an object. Whether a value is expected after a name or a comma is
        // tracked with `expectValue` and `needComma`.
        readonly bool[] objectAt;
        bool expectValue;
        bool needComma;
        bool done;

        public int MaxDepth { get; private set; }
        public JsonToken Token { get; private set; }
        public object Value { get; private set; }
        public int Depth { get { return depth; } }

        public JsonReader(string json) : this(json, DefaultMaxDepth) { }

        public JsonReader(string json, int maxDepth)
        {
            if (json == null) throw new ArgumentNullException("json");
            if (maxDepth < 1) throw new ArgumentOutOfRangeException("maxDepth");
            text = json;
            MaxDepth = maxDepth;
            objectAt = new bool[maxDepth + 1];
            expectValue = true;
        }

        // Reads the next token; false at the end of the text after one complete value.
        public bool Read()
        {
            SkipSpace();
            if (done)
            {
                if (pos < text.Length) throw Error("text after the end of the JSON value");
                Token = JsonToken.None;
                return false;
            }
            if (pos >= text.Length) throw Error("unexpected end of the JSON text");
            char c = text[pos];
            bool inObject = depth > 0 && objectAt[depth];

            if (c == '}' || c == ']')
            {
                if (depth == 0 || (c == '}') != inObject) throw Error("unexpected '" + c + "'");
                if (expectValue && needComma) throw Error("a value is missing before '" + c + "'");
                if (inObject && expectValue && !needComma && Token == JsonToken.PropertyName) throw Error("a value is missing before '}'");
                pos++;
                depth--;
                Token = c == '}' ? JsonToken.ObjectEnd : JsonToken.ArrayEnd;
                Value = null;
                AfterValue();
                return true;
            }
            if (needComma)
            {
                if (c != ',') throw Error("',' expected");
                pos++;
                needComma = false;
                expectValue = true;
                SkipSpace();
                if (pos >= text.Length) throw Error("unexpected end of the JSON text");
                c = text[pos];
                if (c == '}' || c == ']') throw Error("a value is missing before '" + c + "'");
            }
            if (inObject && Token != JsonToken.PropertyName)
            {
                if (c != '"') throw Error("a property name expected");
                Value = ReadString();
                SkipSpace();
                if (pos >= text.Length || text[pos] != ':') throw Error("':' expected");
                pos++;
                Token = JsonToken.PropertyName;
                return true;
            }
            ReadValueToken(c);
            return true;
        }

        void ReadValueToken(char c)
        {
            switch (c)
            {
                case '{':
                case '[':
                    if (depth >= MaxDepth) throw Error("nested deeper than " + MaxDepth + " levels");
                    pos++;
                    depth++;
                    objectAt[depth] = c == '{';
                    Token = c == '{' ? JsonToken.ObjectStart : JsonToken.ArrayStart;
                    Value = null;
                    expectValue = true;
                    needComma = false;
                    return;
                case '"':
                    Value = ReadString();
                    Token = JsonToken.String;
                    break;
                case 't': Literal("true", JsonToken.Boolean, true); break;
                case 'f': Literal("false", JsonToken.Boolean, false); break;
                case 'n': Literal("null", JsonToken.Null, null); break;
                default:
                    if (c == '-' || (c >= '0' && c <= '9')) ReadNumber();
                    else throw Error("unexpected '" + c + "'");
                    break;
            }
            AfterValue();
        }

        void AfterValue()
        {
            if (depth == 0) done = true;
            expectValue = false;
            needComma = depth > 0;
        }

        void Literal(string word, JsonToken token, object value)
        {
            if (string.CompareOrdinal(text, pos, word, 0, word.Length) != 0) throw Error("unknown literal");
            pos += word.Length;
            Token = token;
            Value = value;
        }

        void ReadNumber()
        {
            int start = pos;
            if (text[pos] == '-') pos++;
            int digits = pos;
            while (pos < text.Length && text[pos] >= '0' && text[pos] <= '9') pos++;
            if (pos == digits) throw Error("a digit expected");
            if (pos - digits > 1 && text[digits] == '0') throw Error("a number with a leading zero");
            bool integral = true;
            if (pos < text.Length && text[pos] == '.')
            {
                integral = false;
                pos++;
                int fraction = pos;
                while (pos < text.Length && text[pos] >= '0' && text[pos] <= '9') pos++;
                if (pos == fraction) throw Error("a digit expected after '.'");
            }
            if (pos < text.Length && (text[pos] == 'e' || text[pos] == 'E'))
            {
                integral = false;
                pos++;
                if (pos < text.Length && (text[pos] == '+' || text[pos] == '-')) pos++;
                int exponent = pos;
                while (pos < text.Length && text[pos] >= '0' && text[pos] <= '9') pos++;
                if (pos == exponent) throw Error("a digit expected in the exponent");
            }
            string number = text.Substring(start, pos - start);
            if (integral)
            {
                int i;
                if (int.TryParse(number, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out i))
                {
                    Token = JsonToken.Int;
                    Value = i;
                    return;
                }
                long l;
                if (long.TryParse(number, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out l))
                {
                    Token = JsonToken.Long;
                    Value = l;
                    return;
                }
            }
            Token = JsonToken.Double;
            Value = double.Parse(number, NumberStyles.Float, CultureInfo.InvariantCulture);
        }

        string ReadString()
        {
            pos++;  // the opening quote
            StringBuilder built = null;
            int run = pos;
            while (true)
            {
                if (pos >= text.Length) throw Error("unterminated string");
                char c = text[pos];
                if (c == '"')
                {
                    string s = built == null ? text.Substring(run, pos - run) : built.Append(text, run, pos - run).ToString();
                    pos++;
                    return s;
                }
                if (c < ' ') throw Error("a control character inside a string");
                if (c != '\\')
                {
                    pos++;
                    continue;
                }
                if (built == null) built = new StringBuilder();
                built.Append(text, run, pos - run);
                pos++;
                if (pos >= text.Length) throw Error("unterminated string");
                char e = text[pos++];
                switch (e)
                {
                    case '"': built.Append('"'); break;
                    case '\\': built.Append('\\'); break;
                    case '/': built.Append('/'); break;
                    case 'b': built.Append('\b'); break;
                    case 'f': built.Append('\f'); break;
                    case 'n': built.Append('\n'); break;
                    case 'r': built.Append('\r'); break;
                    case 't': built.Append('\t'); break;
                    case 'u':
                        if (pos + 4 > text.Length) throw Error("a short \\u escape");
                        int unit;
                        if (!int.TryParse(text.Substring(pos, 4), NumberStyles.AllowHexSpecifier, CultureInfo.InvariantCulture, out unit))
                            throw Error("a bad \\u escape");
                        built.Append((char)unit);
                        pos += 4;
                        break;
                    default: throw Error("an unknown escape '\\" + e + "'");
                }
                run = pos;
            }
        }

        void SkipSpace()
        {
            while (pos < text.Length)
            {
                char c = text[pos];
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
                pos++;
            }
        }

        JsonException Error(string what)
        {
            return new JsonException("Invalid JSON at character " + pos + ": " + what + ".");
        }
    }
}
