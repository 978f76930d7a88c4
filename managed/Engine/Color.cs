using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Engine
{
    // RGBA, components nominally in [0, 1]. Same fields, order and size as the native Engine::Color.
    [StructLayout(LayoutKind.Sequential)]
    public struct Color : IEquatable<Color>
    {
        public float r;
        public float g;
        public float b;
        public float a;

        public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
        public Color(float r, float g, float b) { this.r = r; this.g = g; this.b = b; a = 1; }

        public static Color Red { get { return new Color(1, 0, 0, 1); } }
        public static Color Green { get { return new Color(0, 1, 0, 1); } }
        public static Color Blue { get { return new Color(0, 0, 1, 1); } }
        public static Color White { get { return new Color(1, 1, 1, 1); } }
        public static Color Black { get { return new Color(0, 0, 0, 1); } }
        public static Color Yellow { get { return new Color(1, 0.921568632f, 0.0156862754f, 1); } }
        public static Color Cyan { get { return new Color(0, 1, 1, 1); } }
        public static Color Magenta { get { return new Color(1, 0, 1, 1); } }
        public static Color Gray { get { return new Color(0.5f, 0.5f, 0.5f, 1); } }
        public static Color Grey { get { return Gray; } }
        public static Color Clear { get { return new Color(0, 0, 0, 0); } }

        public static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, t < 0 ? 0 : (t > 1 ? 1 : t)); }
        public static Color LerpUnclamped(Color x, Color y, float t)
        {
            return new Color(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t);
        }
        public float Grayscale { get { return 0.299f * r + 0.587f * g + 0.114f * b; } }

        public static Color operator +(Color x, Color y) { return new Color(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
        public static Color operator -(Color x, Color y) { return new Color(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
        public static Color operator *(Color x, Color y) { return new Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
        public static Color operator *(Color x, float d) { return new Color(x.r * d, x.g * d, x.b * d, x.a * d); }
        public static Color operator *(float d, Color x) { return x * d; }
        public static Color operator /(Color x, float d) { return new Color(x.r / d, x.g / d, x.b / d, x.a / d); }
        // With the vector tolerance.
        public static bool operator ==(Color x, Color y) { return (Vector4)x == (Vector4)y; }
        public static bool operator !=(Color x, Color y) { return !(x == y); }
        public static explicit operator Vector4(Color c) { return new Vector4(c.r, c.g, c.b, c.a); }
        public static explicit operator Color(Vector4 v) { return new Color(v.x, v.y, v.z, v.w); }

        public bool Equals(Color other) { return r.Equals(other.r) && g.Equals(other.g) && b.Equals(other.b) && a.Equals(other.a); }
        public override bool Equals(object other) { return other is Color && Equals((Color)other); }
        public override int GetHashCode() { return ((Vector4)this).GetHashCode(); }
        public override string ToString() { return ToText(this, 3); }
        public string ToString(int decimals) { return ToText(this, decimals); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ToText(Color c, int decimals);
    }
}
