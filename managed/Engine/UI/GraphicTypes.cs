using System.Runtime.CompilerServices;

namespace Engine.UI
{
    // The stages of a canvas update, in the order they run.
    public enum CanvasUpdate { Prelayout = 0, Layout = 1, PostLayout = 2, PreRender = 3, LatePreRender = 4 }

    // A material as graphics hand it around: the name the native side knows it by.
    public sealed class Material
    {
        public readonly string name;
        public Material(string name) { this.name = name; }
        public override string ToString() { return name; }
    }

    // A texture, known by name.
    public sealed class Texture
    {
        public readonly string name;
        public Texture(string name) { this.name = name; }
        public override string ToString() { return name; }
    }

    // The mesh a graphic fills while it is rebuilt. It is usable only inside the call that hands it over.
    public sealed class VertexHelper
    {
#pragma warning disable 0649 // written by the native side only
        internal long native;
#pragma warning restore 0649

        public int currentVertCount { get { return VertexCount(native); } }
        public int currentIndexCount { get { return IndexCount(native); } }
        public void Clear() { ClearMesh(native); }
        public void AddVert(Vector3 position, Color color, Vector2 uv0) { AddVertex(native, position, color, uv0); }
        public void AddTriangle(int idx0, int idx1, int idx2) { AddTriangleOf(native, idx0, idx1, idx2); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int VertexCount(long native);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int IndexCount(long native);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClearMesh(long native);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void AddVertex(long native, Vector3 position, Color color, Vector2 uv0);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void AddTriangleOf(long native, int a, int b, int c);
    }
}
