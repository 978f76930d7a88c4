using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

// Best-first path search on a grid of cell values [y, x]: entering a cell costs the step (1, or 1.45f on a
// diagonal) plus its value; unreachableVal marks blocked cells. The search is native; this face hands the
// grid over and builds the resulting node chain. One search at a time, main thread only.
public class AStar
{
    public struct Point
    {
        public int x;
        public int y;
        public Point(int _x, int _y) { x = _x; y = _y; }
    }

    public class ANode
    {
        public Point point;
        public ANode parent;
        public double fn;
        public double gn;
        public double hn;
    }

    public static readonly AStar Instance = new AStar();

    // The last search's arguments.
    public int[,] map;
    public Point start;
    public Point dist;
    public int unreachableVal;

    // The destination node, whose parent chain leads back to the start node; the start node when no path
    // exists.
    public ANode Execute(int[,] map, int srcX, int srcY, int distX, int distY, int unreachableVal, bool allowDiagonal)
    {
        this.map = map;
        this.unreachableVal = unreachableVal;
        start = new Point(srcX, srcY);
        dist = new Point(distX, distY);
        int rows = map == null ? 0 : map.GetLength(0), columns = map == null ? 0 : map.GetLength(1);
        var cells = new int[rows * columns];
        if (cells.Length > 0) Buffer.BlockCopy(map, 0, cells, 0, cells.Length * sizeof(int));
        double[] chain = ExecuteNative(cells, rows, columns, map != null, srcX, srcY, distX, distY, unreachableVal, allowDiagonal);
        ANode first = null, previous = null;
        for (int i = 0; i < chain.Length; i += 5)
        {
            var node = new ANode { point = new Point((int)chain[i], (int)chain[i + 1]), fn = chain[i + 2], gn = chain[i + 3], hn = chain[i + 4] };
            if (previous == null) first = node; else previous.parent = node;
            previous = node;
        }
        return first;
    }

    // Walks the chain to the start; produces nothing.
    public void DisplayPath(ANode aNode)
    {
        while (aNode != null) aNode = aNode.parent;
    }

    // Both the straight-line distance in single precision, widened.
    public double ManHattan(ANode nodeA, ANode nodeB) { return Distance(nodeA.point.x, nodeA.point.y, nodeB.point.x, nodeB.point.y); }
    public double dist_betweenSqrt(ANode nodeA, ANode nodeB) { return Distance(nodeA.point.x, nodeA.point.y, nodeB.point.x, nodeB.point.y); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern double[] ExecuteNative(int[] cells, int rows, int columns, bool hasMap, int srcX, int srcY, int distX, int distY, int unreachableVal, bool allowDiagonal);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern double Distance(int ax, int ay, int bx, int by);
}

// A deterministic shuffle bag over [min, max): every number once per round, in an order fixed by the seed
// and the draws before. The bag is native; this is its face.
public class MyRandom
{
    readonly long id;

    public MyRandom(long seed, int min, int max)
    {
        this.seed = seed;
        this.min = min;
        this.max = max;
        id = NewNative(seed, min, max);
    }
    ~MyRandom() { ReleaseNative(id); }

    public readonly long seed;
    public readonly int min;
    public readonly int max;
    public const string dicSetup = "1:981*2:42*3:566612*4:104*5:3040*6:340*7:56221*8:3405*9:4023*10:2467*11:5320*12:5*13:972*14:15*15:52*16:10976*17:97*18:3782921*19:342*20:78862*22:89*38:692*50:3*90:309*234:33*3245:348";
    public long roundInt { get { return GetRoundInt(id); } set { SetRoundInt(id, value); } }
    public long getSum { get { return GetGetSum(id); } }
    // The numbers not yet drawn in this round.
    public List<int> pool { get { return new List<int>(GetPool(id)); } }

    public long nextInt() { return NextIntNative(id); }
    public void changeGetSum() { ChangeGetSumNative(id); }
    public long getRoundArgs() { return GetRoundArgsNative(id); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern long NewNative(long seed, int min, int max);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ReleaseNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern long NextIntNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ChangeGetSumNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern long GetRoundArgsNative(long id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern long GetRoundInt(long id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetRoundInt(long id, long value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern long GetGetSum(long id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int[] GetPool(long id);
}
