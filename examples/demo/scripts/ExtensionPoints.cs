using System.Collections.Generic;
using Engine;
using Engine.UI;
using Kavra.Core;

// The demo's interface classes deriving from the framework's extension points; the game scene binds them onto
// its board, and they report the pointer events that reach them.
namespace HotUpdateScripts
{
    // A drag pad: reports where a drag begins and how far it went.
    public class DemoPad : MyDarg
    {
        float dragged;

        public override void KOnBeginDrag(PointerEventData eventData)
        {
            dragged = 0;
            Log.Print("Pad drag begins");
        }
        public override void KOnDrag(PointerEventData eventData) { dragged += eventData.delta.x; }
        public override void KOnEndDrag(PointerEventData eventData) { Log.Print("Pad dragged " + (int)dragged + " pixels"); }
    }

    // A joystick that only follows the drag itself; its begin and end hooks stay the native ones.
    public class DemoStick : MyJoystick
    {
        void OnEnable() { Log.Print("Stick enabled"); }
        public override void KOnDrag(PointerEventData eventData)
        {
            Log.Print("Stick drag at " + (int)eventData.position.x + "," + (int)eventData.position.y);
        }
    }

    // A button that counts its clicks.
    public class DemoTap : MyIPointer
    {
        public string label;
        int clicks;

        public override void KOnPointerClick(PointerEventData eventData) { Log.Print("Tap " + label + " clicked (" + ++clicks + ")"); }
    }

    public class DemoChoice : MyISelect
    {
        public override void KOnSelect(BaseEventData eventData) { Log.Print("Choice selected"); }
        public override void KOnDeselect(BaseEventData eventData) { Log.Print("Choice deselected"); }
    }

    // A guide mask over the right of the board: it takes the pointer right of x = 1400 and lets it through
    // elsewhere.
    public class DemoMask : MyGuideOutMask
    {
        readonly HashSet<int> reported = new HashSet<int>();

        void Awake() { Log.Print("Mask awake on " + sceneObject.name); }

        public override bool KIsRaycastLocationValid(Vector2 sp, Camera eventCamera)
        {
            bool taken = sp.x > 1400;
            if (taken && reported.Add((int)sp.x)) Log.Print("Mask takes the pointer at " + (int)sp.x);
            return taken;
        }
    }
}
