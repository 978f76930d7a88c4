using System.Runtime.CompilerServices;

namespace Engine
{
    // The assets of content bundles that are not scene objects (object templates load as SceneObject).
    public abstract class Asset : Object
    {
        internal Asset() { }
    }

    // A text or byte file.
    public sealed class TextFile : Asset
    {
        TextFile() { }

        // The bytes taken as UTF-8 text.
        public string text { get { return GetText(objectId); } }
        public byte[] bytes { get { return GetBytes(objectId); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetText(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern byte[] GetBytes(ulong id);
    }

    // A shader, known by name; its source is whatever the bundle stored with it.
    public sealed class ShaderRecord : Asset
    {
        ShaderRecord() { }

        public string source { get { return GetSource(objectId); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetSource(ulong id);
    }
}
