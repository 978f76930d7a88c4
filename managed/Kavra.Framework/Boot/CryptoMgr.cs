using System.Runtime.CompilerServices;

namespace Kavra.Core
{
    // The AES text helpers game code uses: AES-ECB with PKCS7 padding over the UTF-8 bytes of the text, the key
    // being the UTF-8 bytes of its text (16, 24 or 32 bytes). The cipher is native; this is its face.
    public static class CryptoMgr
    {
        // The Base64 text of the cipher text; "" (logged) when the key has another size.
        public static string EncryptStr(string value, string key) { return EncryptText(value ?? "", key ?? ""); }

        // The plain text; "" (logged) when it does not decrypt. Text that is not Base64 throws FormatException.
        public static string DecryptStr(string value, string key) { return DecryptText(value ?? "", key ?? ""); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string EncryptText(string value, string key);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string DecryptText(string value, string key);
    }
}
