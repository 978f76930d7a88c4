namespace Engine.Video
{
    // The video player as callbacks see it: the player that raised the event.
    public class VideoPlayer : Object
    {
        public delegate void EventHandler(VideoPlayer source);
    }
}
