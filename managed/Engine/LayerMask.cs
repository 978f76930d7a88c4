using System;
using System.Runtime.InteropServices;

namespace Engine
{
    // Up to 32 layers as a bit mask. Same single int32 field as the native Engine::LayerMask.
    [StructLayout(LayoutKind.Sequential)]
    public struct LayerMask : IEquatable<LayerMask>
    {
        public int value;

        public LayerMask(int mask) { value = mask; }

        public static implicit operator int(LayerMask mask) { return mask.value; }
        public static implicit operator LayerMask(int mask) { return new LayerMask(mask); }

        public static LayerMask Everything { get { return new LayerMask(-1); } }
        public static LayerMask Nothing { get { return new LayerMask(0); } }
        // The mask of one layer; layers outside [0, 31] give the empty mask.
        public static LayerMask Of(int layer) { return layer < 0 || layer > 31 ? new LayerMask(0) : new LayerMask((int)(1u << layer)); }
        public bool Contains(int layer) { return (value & Of(layer).value) != 0; }

        public bool Equals(LayerMask other) { return value == other.value; }
        public override bool Equals(object other) { return other is LayerMask && Equals((LayerMask)other); }
        public override int GetHashCode() { return value; }
        public override string ToString() { return value.ToString(System.Globalization.CultureInfo.InvariantCulture); }
    }
}
