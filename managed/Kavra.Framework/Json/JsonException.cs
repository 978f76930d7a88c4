using System;

namespace Kavra.Json
{
    // Malformed JSON text, input nested deeper than the reader allows, or a JSON value that the mapper cannot
    // turn into the asked type. A format error, so that callers can catch every bad input the same way.
    public class JsonException : FormatException
    {
        public JsonException(string message) : base(message) { }
        public JsonException(string message, Exception inner) : base(message, inner) { }
    }
}
