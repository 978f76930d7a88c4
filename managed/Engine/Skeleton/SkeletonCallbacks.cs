namespace Engine.Skeleton
{
    // A playing animation on one track of a skeleton.
    public class TrackEntry
    {
        public int TrackIndex;
        public string AnimationName;
        public bool Loop;
    }

    // A keyed event of a skeleton animation, raised while a track entry plays.
    public class SkeletonEvent
    {
        public string Name;
        public int Int;
        public float Float;
        public string String;
        public float Time;
    }

    public delegate void TrackEntryDelegate(TrackEntry trackEntry);
    public delegate void TrackEntryEventDelegate(TrackEntry trackEntry, SkeletonEvent e);
}
