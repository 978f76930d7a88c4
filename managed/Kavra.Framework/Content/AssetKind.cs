using System;

namespace Vessa
{
    // How a typed load names the kind of asset it reads: numbered as the engine's asset types.
    internal static class AssetKind
    {
        internal const int Any = 0, TextFile = 1, Template = 2, Shader = 3;

        internal static int Of(Type type)
        {
            if (type == typeof(Engine.TextFile)) return TextFile;
            if (type == typeof(Engine.SceneObject)) return Template;
            if (type == typeof(Engine.ShaderRecord)) return Shader;
            return Any;
        }

        // The typed result: an asset of another type is a type error, as a cast would be.
        internal static T Cast<T>(Engine.Object asset) where T : Engine.Object
        {
            if ((object)asset == null) return null;
            T typed = asset as T;
            if ((object)typed == null)
                throw new InvalidCastException("The asset " + asset.name + " is a " + asset.GetType().Name + ", not a " + typeof(T).Name + ".");
            return typed;
        }
    }
}
