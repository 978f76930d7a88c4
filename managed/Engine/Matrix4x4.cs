using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Engine
{
    // Same sixteen fields in the same column-major order as the native Engine::Matrix4x4 (m00, m10, m20, m30
    // are column 0; mRC is row R, column C). The transform maths is the native one, reached by internal calls.
    [StructLayout(LayoutKind.Sequential)]
    public struct Matrix4x4 : IEquatable<Matrix4x4>
    {
        public float m00, m10, m20, m30;
        public float m01, m11, m21, m31;
        public float m02, m12, m22, m32;
        public float m03, m13, m23, m33;

        public static Matrix4x4 Zero { get { return new Matrix4x4(); } }
        public static Matrix4x4 Identity
        {
            get { var m = new Matrix4x4(); m.m00 = m.m11 = m.m22 = m.m33 = 1; return m; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 Translate(Vector3 translation);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 Rotate(Quaternion rotation);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 Scale(Vector3 scale);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 TRS(Vector3 translation, Quaternion rotation, Vector3 scale);

        // Column-major: index = row + 4 * column. An index out of range throws IndexOutOfRangeException.
        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return m00; case 1: return m10; case 2: return m20; case 3: return m30;
                    case 4: return m01; case 5: return m11; case 6: return m21; case 7: return m31;
                    case 8: return m02; case 9: return m12; case 10: return m22; case 11: return m32;
                    case 12: return m03; case 13: return m13; case 14: return m23; case 15: return m33;
                    default: throw new IndexOutOfRangeException("Invalid matrix index!");
                }
            }
            set
            {
                switch (index)
                {
                    case 0: m00 = value; break; case 1: m10 = value; break; case 2: m20 = value; break; case 3: m30 = value; break;
                    case 4: m01 = value; break; case 5: m11 = value; break; case 6: m21 = value; break; case 7: m31 = value; break;
                    case 8: m02 = value; break; case 9: m12 = value; break; case 10: m22 = value; break; case 11: m32 = value; break;
                    case 12: m03 = value; break; case 13: m13 = value; break; case 14: m23 = value; break; case 15: m33 = value; break;
                    default: throw new IndexOutOfRangeException("Invalid matrix index!");
                }
            }
        }
        public float this[int row, int column]
        {
            get { return Element(row, column); }
            set { this[Index(row, column)] = value; }
        }

        public Vector4 GetColumn(int index) { return new Vector4(this[0, index], this[1, index], this[2, index], this[3, index]); }
        public Vector4 GetRow(int index) { return new Vector4(this[index, 0], this[index, 1], this[index, 2], this[index, 3]); }
        public void SetColumn(int index, Vector4 c) { this[0, index] = c.x; this[1, index] = c.y; this[2, index] = c.z; this[3, index] = c.w; }
        public void SetRow(int index, Vector4 r) { this[index, 0] = r.x; this[index, 1] = r.y; this[index, 2] = r.z; this[index, 3] = r.w; }

        public Vector3 MultiplyPoint(Vector3 point) { return MultiplyPointOf(this, point); }
        public Vector3 MultiplyPoint3x4(Vector3 point) { return MultiplyPoint3x4Of(this, point); }
        public Vector3 MultiplyVector(Vector3 vector) { return MultiplyVectorOf(this, vector); }
        public Matrix4x4 Transpose { get { return Transposed(this); } }
        public float Determinant { get { return DeterminantOf(this); } }
        public Matrix4x4 Inverse { get { return Inverted(this); } }
        public bool IsIdentity { get { return IsIdentityMatrix(this); } }

        public static Matrix4x4 operator *(Matrix4x4 a, Matrix4x4 b) { return Multiply(a, b); }
        public static Vector4 operator *(Matrix4x4 m, Vector4 v) { return MultiplyVector4(m, v); }
        public static bool operator ==(Matrix4x4 a, Matrix4x4 b) { return AreEqual(a, b); }
        public static bool operator !=(Matrix4x4 a, Matrix4x4 b) { return !AreEqual(a, b); }

        public bool Equals(Matrix4x4 other)
        {
            for (int i = 0; i < 16; i++)
                if (!this[i].Equals(other[i])) return false;
            return true;
        }
        public override bool Equals(object other) { return other is Matrix4x4 && Equals((Matrix4x4)other); }
        public override int GetHashCode() { return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^ (GetColumn(2).GetHashCode() >> 2) ^ (GetColumn(3).GetHashCode() >> 1); }
        public override string ToString() { return ToText(this, 5); }
        public string ToString(int decimals) { return ToText(this, decimals); }

        static int Index(int row, int column)
        {
            if (row < 0 || row > 3 || column < 0 || column > 3) throw new IndexOutOfRangeException("Invalid matrix index!");
            return row + column * 4;
        }
        float Element(int row, int column) { return this[Index(row, column)]; }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 MultiplyPointOf(Matrix4x4 m, Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 MultiplyPoint3x4Of(Matrix4x4 m, Vector3 point);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 MultiplyVectorOf(Matrix4x4 m, Vector3 vector);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Matrix4x4 Transposed(Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float DeterminantOf(Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Matrix4x4 Inverted(Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsIdentityMatrix(Matrix4x4 m);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Matrix4x4 Multiply(Matrix4x4 a, Matrix4x4 b);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector4 MultiplyVector4(Matrix4x4 m, Vector4 v);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool AreEqual(Matrix4x4 a, Matrix4x4 b);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ToText(Matrix4x4 m, int decimals);
    }
}
