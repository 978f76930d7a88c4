namespace Kavra.Core
{
    // The base of the game's plain classes that behave like components: the native side recognises it by name,
    // checks it with Check after creation and resets it with ResetKBehaviour when it is cloned.
    public class KBehaviour
    {
        // The scene object the instance is bound to; set by the native side.
        protected object _sceneObject;

        public virtual void Check()
        {
        }

        public void ResetKBehaviour()
        {
            _sceneObject = null;
        }
    }
}
