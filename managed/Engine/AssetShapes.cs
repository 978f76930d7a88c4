namespace Engine
{
    // Asset and operation types that callbacks receive; loads hand them over.
    public class Sprite : Object
    {
    }

    public class SpriteAtlas : Object
    {
    }

    // A running engine operation (a scene or asset load) as its completion callback receives it.
    public class AsyncOperation
    {
        public bool isDone;
        public float progress;
    }
}
