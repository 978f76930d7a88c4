using System.Runtime.CompilerServices;

namespace Engine.UI
{
    // A graphic that masks and clip rects act on (see Graphic).
    public class MaskableGraphic : Graphic
    {
        public virtual Material GetModifiedMaterial(Material baseMaterial) { return new Material(ModifiedMaterial(objectId, baseMaterial == null ? "" : baseMaterial.name)); }
        public virtual void Cull(Rect clipRect, bool validRect) { CullBy(objectId, clipRect, validRect); }
        public virtual void SetClipRect(Rect clipRect, bool validRect) { ClipBy(objectId, clipRect, validRect); }
        public virtual void SetClipSoftness(Vector2 clipSoftness) { ClipSoftness(objectId, clipSoftness); }
        public virtual void RecalculateClipping() { Call(objectId, 9); }
        public virtual void RecalculateMasking() { Call(objectId, 10); }
        public virtual void OnCullingChanged() { Call(objectId, 11); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ModifiedMaterial(ulong id, string baseMaterial);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CullBy(ulong id, Rect clipRect, bool validRect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClipBy(ulong id, Rect clipRect, bool validRect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClipSoftness(ulong id, Vector2 softness);
    }
}
