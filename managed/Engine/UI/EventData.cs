namespace Engine.UI
{
    // The data of an interface event as managed hooks see it. A native adaptor keeps one object per kind and
    // refills it for each event, as the engine keeps one pointer record across events.
    public class BaseEventData
    {
        public bool used;
        public void Use() { used = true; }
    }

    public class PointerEventData : BaseEventData
    {
        public int pointerId;
        public int button;        // 0 left, 1 right, 2 middle
        public Vector2 position;  // now, in screen pixels
        public Vector2 delta;     // since the previous pointer event
        public Vector2 pressPosition;
        public int clickCount;
        public bool dragging;

        internal void Fill(int pointerId, int button, float x, float y, float dx, float dy, float pressX, float pressY,
                           int clickCount, bool dragging, bool used)
        {
            this.pointerId = pointerId;
            this.button = button;
            position = new Vector2(x, y);
            delta = new Vector2(dx, dy);
            pressPosition = new Vector2(pressX, pressY);
            this.clickCount = clickCount;
            this.dragging = dragging;
            this.used = used;
        }
    }
}
