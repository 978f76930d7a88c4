using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Engine
{
    // Axis-aligned rectangle by corner and size. Same fields, order and size as the native Engine::Rect.
    [StructLayout(LayoutKind.Sequential)]
    public struct Rect : IEquatable<Rect>
    {
        public float x;
        public float y;
        public float width;
        public float height;

        public Rect(float x, float y, float width, float height) { this.x = x; this.y = y; this.width = width; this.height = height; }
        public Rect(Vector2 position, Vector2 size) { x = position.x; y = position.y; width = size.x; height = size.y; }
        public static Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) { return new Rect(xMin, yMin, xMax - xMin, yMax - yMin); }

        // A negative width or height puts the minimum on the far side of (x, y).
        public float XMin { get { return width < 0 ? x + width : x; } }
        public float XMax { get { return width < 0 ? x : x + width; } }
        public float YMin { get { return height < 0 ? y + height : y; } }
        public float YMax { get { return height < 0 ? y : y + height; } }
        public Vector2 Position { get { return new Vector2(x, y); } }
        public Vector2 Size { get { return new Vector2(width, height); } }
        public Vector2 Center { get { return new Vector2(x + width / 2, y + height / 2); } }

        // Half-open: the minimum edges belong to the rectangle, the maximum edges do not.
        public bool Contains(Vector2 p) { return p.x >= XMin && p.x < XMax && p.y >= YMin && p.y < YMax; }
        public bool Contains(Vector3 p) { return Contains(new Vector2(p.x, p.y)); }
        // Rectangles that only touch do not overlap.
        public bool Overlaps(Rect o) { return o.XMax > XMin && o.XMin < XMax && o.YMax > YMin && o.YMin < YMax; }

        // Exact, as rectangles are layout values.
        public static bool operator ==(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
        public static bool operator !=(Rect a, Rect b) { return !(a == b); }

        public bool Equals(Rect other) { return x.Equals(other.x) && y.Equals(other.y) && width.Equals(other.width) && height.Equals(other.height); }
        public override bool Equals(object other) { return other is Rect && Equals((Rect)other); }
        public override int GetHashCode() { return x.GetHashCode() ^ (width.GetHashCode() << 2) ^ (y.GetHashCode() >> 2) ^ (height.GetHashCode() >> 1); }
        public override string ToString() { return ToText(this, 2); }
        public string ToString(int decimals) { return ToText(this, decimals); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ToText(Rect r, int decimals);
    }
}
