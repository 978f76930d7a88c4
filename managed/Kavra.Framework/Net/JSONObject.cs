using System;
using System.Runtime.CompilerServices;

namespace Kavra.Net
{
    // A JSON value of the event socket: null, string, number, object, array, bool, or baked (text that is
    // already JSON, written out as it stands). Immutable; it holds its compact text, and reads go through the
    // native JSON model.
    public sealed class JSONObject
    {
        public enum Type
        {
            NULL = 0,
            STRING = 1,
            NUMBER = 2,
            OBJECT = 3,
            ARRAY = 4,
            BOOL = 5,
            BAKED = 6,
        }

        readonly string text;
        readonly bool baked;

        JSONObject(string text, bool baked)
        {
            this.text = text;
            this.baked = baked;
        }

        // Parses JSON text ("" gives the null kind); System.FormatException for text that is not JSON.
        public static JSONObject Create(string json) { return new JSONObject(Normalize(json ?? ""), false); }
        public static JSONObject CreateStringObject(string value) { return new JSONObject(Quote(value ?? ""), false); }
        public static JSONObject CreateBakedObject(string json) { return new JSONObject(json ?? "", true); }

        public Type type { get { return baked ? Type.BAKED : (Type)KindOf(text); } }
        public bool IsNull { get { return type == Type.NULL; } }
        // Elements of an array, members of an object; 0 otherwise.
        public int Count { get { return baked ? 0 : CountOf(text); } }
        // By position, in arrays and objects.
        public JSONObject this[int index] { get { return new JSONObject(ElementOf(text, index), false); } }
        // A member of an object; null when missing.
        public JSONObject this[string key]
        {
            get
            {
                if (baked) return null;
                string member = MemberOf(text, key);
                return member == null ? null : new JSONObject(member, false);
            }
        }
        // A string's text; "" for other kinds.
        public string str { get { return baked ? "" : StringOf(text); } }

        // The compact text.
        public override string ToString() { return text; }

        internal string Text { get { return text; } }
        internal bool Baked { get { return baked; } }

        // What the native side hands over: flags 0 none, 1 a value, 2 baked.
        internal static JSONObject FromNative(int flags, string text)
        {
            if (flags == 0) return null;
            return new JSONObject(text, flags == 2);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Normalize(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int KindOf(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CountOf(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ElementOf(string text, int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string MemberOf(string text, string key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string StringOf(string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Quote(string text);
    }
}
