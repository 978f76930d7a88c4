using Engine;

namespace Framework.Skeleton
{
    public enum SkeletonFaceDir { None = 0, Left = 1, Right = 2 }

    // What a skeleton wrapper is spawned with.
    public class SkeletonArgs
    {
        public string Id { get; set; }
        public string Name { get; set; }
        public int Layer { get; set; }
        public int SortingOrder { get; set; }
        public Transform Parent { get; set; }
        public Vector2 LocalPosition { get; set; }
        public Vector2 LocalScale { get; set; }
        public string SkinName { get; set; }
        public int Orientation { get; set; }

        public SkeletonArgs()
        {
            SortingOrder = 100;
            LocalPosition = new Vector2(0, 0);
            LocalScale = new Vector2(1, 1);
        }
    }
}
