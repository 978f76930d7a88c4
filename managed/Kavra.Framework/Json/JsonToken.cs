namespace Kavra.Json
{
    // What the reader has just read.
    public enum JsonToken
    {
        None,
        ObjectStart,
        PropertyName,
        ObjectEnd,
        ArrayStart,
        ArrayEnd,
        Int,
        Long,
        Double,
        String,
        Boolean,
        Null
    }

    // The kind of value a JsonData node holds.
    public enum JsonType
    {
        None,
        Object,
        Array,
        String,
        Int,
        Long,
        Double,
        Boolean
    }
}
