using System;
using System.Runtime.CompilerServices;
using System.Text;

namespace Framework.Utility.Crypto
{
    public static class Base64Crypto
    {
        // Standard Base64 of the text's UTF-8 bytes.
        public static string Base64Encode(string plainText) { return EncodeNative(Encoding.UTF8.GetBytes(plainText)); }
        // The UTF-8 text of the decoded bytes; text that is not Base64 is a FormatException.
        public static string Base64Decode(string base64EncodedData)
        {
            if (base64EncodedData == null) throw new ArgumentNullException("base64EncodedData");
            return Encoding.UTF8.GetString(DecodeNative(base64EncodedData));
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string EncodeNative(byte[] bytes);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern byte[] DecodeNative(string text);
    }

    public static class Crc32Crypto
    {
        // CRC-32/MPEG-2, the checksum of the content logs.
        public static uint GetCRC32(byte[] bytes)
        {
            if (bytes == null) throw new ArgumentNullException("bytes");
            return GetCRC32Native(bytes);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern uint GetCRC32Native(byte[] bytes);
    }

    public static class MD5Crypto
    {
        // The MD5 of the UTF-8 bytes as 32 lower-case hex digits; with hasSalt the input is preSalt + input + postSalt.
        public static string MD5Encode(string input, bool hasSalt = false, string preSalt = "", string postSalt = "")
        {
            if (hasSalt) input = preSalt + input + postSalt;
            return Md5Native(Encoding.UTF8.GetBytes(input));
        }

        // Whether MD5Encode(input, hasSalt, "", "") equals md5, ignoring letter case.
        public static bool MD5Verify(string input, string md5, bool hasSalt = false)
        {
            return string.Equals(MD5Encode(input, hasSalt, "", ""), md5, StringComparison.OrdinalIgnoreCase);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Md5Native(byte[] bytes);
    }
}
