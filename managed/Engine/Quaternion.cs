using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Engine
{
    // Same fields, order and size as the native Engine::Quaternion. Angles are in degrees; Euler angles apply
    // Z, then X, then Y. The rotation maths is the native one, reached by internal calls.
    [StructLayout(LayoutKind.Sequential)]
    public struct Quaternion : IEquatable<Quaternion>
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public const float kEqualDot = 1.0f - 1e-6f;

        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }

        public static Quaternion Identity { get { return new Quaternion(0, 0, 0, 1); } }

        public static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float Angle(Quaternion a, Quaternion b);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Quaternion Euler(float x, float y, float z);
        public static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
        public Vector3 EulerAngles { get { return ToEulerAngles(this); } }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Quaternion AngleAxis(float degrees, Vector3 axis);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Quaternion FromToRotation(Vector3 from, Vector3 to);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Quaternion LookRotation(Vector3 forward, Vector3 up);
        public static Quaternion LookRotation(Vector3 forward) { return LookRotation(forward, Vector3.Up); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Quaternion Inverse(Quaternion q);
        public Quaternion Normalized { get { return Normalize(this); } }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Quaternion Lerp(Quaternion a, Quaternion b, float t);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Quaternion Slerp(Quaternion a, Quaternion b, float t);
        public static bool ExactlyEqual(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

        // (a * b) rotates by b first, then by a.
        public static Quaternion operator *(Quaternion a, Quaternion b)
        {
            return new Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
        }
        public static Vector3 operator *(Quaternion q, Vector3 v)
        {
            float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
            float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
            float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
            float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
            return new Vector3((1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                               (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
                               (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z);
        }
        // Tolerant; q and -q, the same rotation, do not compare equal.
        public static bool operator ==(Quaternion a, Quaternion b) { return Dot(a, b) > kEqualDot; }
        public static bool operator !=(Quaternion a, Quaternion b) { return !(a == b); }

        public bool Equals(Quaternion other) { return x.Equals(other.x) && y.Equals(other.y) && z.Equals(other.z) && w.Equals(other.w); }
        public override bool Equals(object other) { return other is Quaternion && Equals((Quaternion)other); }
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1); }
        public override string ToString() { return ToText(this, 5); }
        public string ToString(int decimals) { return ToText(this, decimals); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 ToEulerAngles(Quaternion q);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion Normalize(Quaternion q);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ToText(Quaternion q, int decimals);
    }
}
