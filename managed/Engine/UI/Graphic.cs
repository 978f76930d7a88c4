using System.Runtime.CompilerServices;

namespace Engine.UI
{
    // The base of interface graphics written in managed code, hosted by a native graphic adaptor. The members
    // are virtual so that game classes may take them over; the base bodies run the native graphic's own.
    public class Graphic : ScriptComponent
    {
        public virtual Color color { get { return GetColor(objectId); } set { SetColor(objectId, value); } }
        public virtual bool raycastTarget { get { return GetRaycastTarget(objectId); } set { SetRaycastTarget(objectId, value); } }
        public virtual Material defaultMaterial { get { return new Material(GetDefaultMaterial(objectId)); } }
        public virtual Material material { get { return new Material(GetMaterial(objectId)); } set { SetMaterial(objectId, value == null ? "" : value.name); } }
        public virtual Material materialForRendering { get { return new Material(GetMaterialForRendering(objectId)); } }
        public virtual Texture mainTexture { get { return new Texture(GetMainTexture(objectId)); } }
        public virtual void SetAllDirty() { Call(objectId, 0); }
        public virtual void SetLayoutDirty() { Call(objectId, 1); }
        public virtual void SetVerticesDirty() { Call(objectId, 2); }
        public virtual void SetMaterialDirty() { Call(objectId, 3); }
        public virtual void Rebuild(CanvasUpdate update) { RebuildStage(objectId, (int)update); }
        public virtual void LayoutComplete() { Call(objectId, 4); }
        public virtual void GraphicUpdateComplete() { Call(objectId, 5); }
        protected virtual void UpdateMaterial() { Call(objectId, 6); }
        protected virtual void UpdateGeometry() { Call(objectId, 7); }
        protected virtual void OnPopulateMesh(VertexHelper vh) { PopulateMesh(objectId, vh == null ? 0 : vh.native); }
        public virtual void SetNativeSize() { Call(objectId, 8); }
        public virtual bool Raycast(Vector2 sp, Camera eventCamera) { return RaycastAt(objectId, sp); }
        public virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) { CrossFade(objectId, targetColor, duration, ignoreTimeScale, useAlpha, true); }
        public virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) { CrossFade(objectId, targetColor, duration, ignoreTimeScale, useAlpha, useRGB); }
        public virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) { CrossFadeAlphaOf(objectId, alpha, duration, ignoreTimeScale); }
        public virtual bool IsActive() { return IsActiveOf(objectId); }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Call(ulong id, int member);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Color GetColor(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetColor(ulong id, Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetRaycastTarget(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetRaycastTarget(ulong id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetDefaultMaterial(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetMaterial(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetMaterial(ulong id, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetMaterialForRendering(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetMainTexture(ulong id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void RebuildStage(ulong id, int stage);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void PopulateMesh(ulong id, long native);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool RaycastAt(ulong id, Vector2 sp);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CrossFade(ulong id, Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void CrossFadeAlphaOf(ulong id, float alpha, float duration, bool ignoreTimeScale);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsActiveOf(ulong id);
    }
}
