using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Engine
{
    // Same fields, order and size as the native Engine::Vector2; crosses internal calls by value.
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector2 : IEquatable<Vector2>
    {
        public float x;
        public float y;

        public const float kNormalizeEpsilon = 1e-5f;
        public const float kEqualSqrDistance = 1e-10f;

        public Vector2(float x, float y) { this.x = x; this.y = y; }

        public static Vector2 Zero { get { return new Vector2(0, 0); } }
        public static Vector2 One { get { return new Vector2(1, 1); } }
        public static Vector2 Up { get { return new Vector2(0, 1); } }
        public static Vector2 Down { get { return new Vector2(0, -1); } }
        public static Vector2 Left { get { return new Vector2(-1, 0); } }
        public static Vector2 Right { get { return new Vector2(1, 0); } }

        public float SqrMagnitude { get { return x * x + y * y; } }
        public float Magnitude { get { return (float)Math.Sqrt(SqrMagnitude); } }
        public Vector2 Normalized
        {
            get { float m = Magnitude; return m > kNormalizeEpsilon ? this / m : Zero; }
        }
        public void Normalize() { this = Normalized; }

        public static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
        public static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude; }
        public static Vector2 Scale(Vector2 a, Vector2 b) { return new Vector2(a.x * b.x, a.y * b.y); }
        public static Vector2 Min(Vector2 a, Vector2 b) { return new Vector2(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y); }
        public static Vector2 Max(Vector2 a, Vector2 b) { return new Vector2(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y); }
        public static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t)); }
        public static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return new Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float Angle(Vector2 from, Vector2 to);
        public static bool ExactlyEqual(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

        public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
        public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
        public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
        public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator *(float d, Vector2 a) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator /(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }
        public static bool operator ==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude < kEqualSqrDistance; }
        public static bool operator !=(Vector2 a, Vector2 b) { return !(a == b); }
        // Game code converts between the plane and space implicitly: z dropped, or z = 0.
        public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
        public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0); }

        public bool Equals(Vector2 other) { return x.Equals(other.x) && y.Equals(other.y); }
        public override bool Equals(object other) { return other is Vector2 && Equals((Vector2)other); }
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }
        public override string ToString() { return ToText(this, 2); }
        public string ToString(int decimals) { return ToText(this, decimals); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ToText(Vector2 v, int decimals);
    }
}
