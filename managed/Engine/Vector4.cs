using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Engine
{
    // Same fields, order and size as the native Engine::Vector4; crosses internal calls by value.
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector4 : IEquatable<Vector4>
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public const float kNormalizeEpsilon = 1e-5f;
        public const float kEqualSqrDistance = 1e-10f;

        public Vector4(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
        public Vector4(float x, float y, float z) { this.x = x; this.y = y; this.z = z; w = 0; }

        public static Vector4 Zero { get { return new Vector4(0, 0, 0, 0); } }
        public static Vector4 One { get { return new Vector4(1, 1, 1, 1); } }

        public float SqrMagnitude { get { return x * x + y * y + z * z + w * w; } }
        public float Magnitude { get { return (float)Math.Sqrt(SqrMagnitude); } }
        public Vector4 Normalized
        {
            get { float m = Magnitude; return m > kNormalizeEpsilon ? this / m : Zero; }
        }

        public static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
        public static float Distance(Vector4 a, Vector4 b) { return (a - b).Magnitude; }
        public static Vector4 Scale(Vector4 a, Vector4 b) { return new Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
        public static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t)); }
        public static Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t)
        {
            return new Vector4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
        }
        public static bool ExactlyEqual(Vector4 a, Vector4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

        public static Vector4 operator +(Vector4 a, Vector4 b) { return new Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
        public static Vector4 operator -(Vector4 a, Vector4 b) { return new Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
        public static Vector4 operator -(Vector4 a) { return new Vector4(-a.x, -a.y, -a.z, -a.w); }
        public static Vector4 operator *(Vector4 a, float d) { return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
        public static Vector4 operator *(float d, Vector4 a) { return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
        public static Vector4 operator /(Vector4 a, float d) { return new Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
        public static bool operator ==(Vector4 a, Vector4 b) { return (a - b).SqrMagnitude < kEqualSqrDistance; }
        public static bool operator !=(Vector4 a, Vector4 b) { return !(a == b); }
        public static explicit operator Vector3(Vector4 v) { return new Vector3(v.x, v.y, v.z); }
        public static explicit operator Vector2(Vector4 v) { return new Vector2(v.x, v.y); }
        public static explicit operator Vector4(Vector3 v) { return new Vector4(v.x, v.y, v.z, 0); }
        public static explicit operator Vector4(Vector2 v) { return new Vector4(v.x, v.y, 0, 0); }

        public bool Equals(Vector4 other) { return x.Equals(other.x) && y.Equals(other.y) && z.Equals(other.z) && w.Equals(other.w); }
        public override bool Equals(object other) { return other is Vector4 && Equals((Vector4)other); }
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
        public override string ToString() { return ToText(this, 2); }
        public string ToString(int decimals) { return ToText(this, decimals); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ToText(Vector4 v, int decimals);
    }
}
