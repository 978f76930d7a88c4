using System;
using System.Runtime.CompilerServices;

// The managed faces of the tutorial masks' operations game code calls; the masks themselves are native.
public sealed class GuideOutMask : Engine.Component
{
    internal GuideOutMask() { }

    // Runs once per enable period when the player releases the primary button inside the hole.
    public void SetAction(Action action) { SetActionNative(this, action); }
    // Cuts the hole around rt (null removes it) and aims the highlight at sizeRT, or at rt without one.
    public void SetNewHollowOutRect(Engine.Transform rt, Engine.Transform sizeRT = null) { SetHoleNative(this, rt, sizeRT); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetActionNative(GuideOutMask mask, Action action);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetHoleNative(GuideOutMask mask, Engine.Transform rt, Engine.Transform sizeRT);
}

public sealed class NewPlayerOutMask : Engine.Component
{
    internal NewPlayerOutMask() { }

    public void SetCircleArea(Engine.Transform rt) { SetCircleAreaNative(this, rt); }
    public void ClearCircleArea() { ClearCircleAreaNative(this); }
    public void MaxCircleArea() { MaxCircleAreaNative(this); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetCircleAreaNative(NewPlayerOutMask mask, Engine.Transform rt);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClearCircleAreaNative(NewPlayerOutMask mask);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void MaxCircleAreaNative(NewPlayerOutMask mask);
}

// The polygon graphic's drawing operations.
public sealed class MyUIPolygon : Engine.Component
{
    internal MyUIPolygon() { }

    public void DrawPolygon(int _sides) { DrawNative(this, _sides); }
    public void DrawPolygon(int _sides, float[] _VerticesDistances) { DrawPolygon(_sides, _VerticesDistances, 0); }
    public void DrawPolygon(int _sides, float[] _VerticesDistances, float _rotation)
    {
        if (_VerticesDistances == null) throw new ArgumentNullException("_VerticesDistances");
        ClearDistancesNative(this);
        foreach (float d in _VerticesDistances) AddDistanceNative(this, d);
        DrawWithNative(this, _sides, _rotation);
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void DrawNative(MyUIPolygon polygon, int sides);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClearDistancesNative(MyUIPolygon polygon);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void AddDistanceNative(MyUIPolygon polygon, float distance);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void DrawWithNative(MyUIPolygon polygon, int sides, float rotation);
}
