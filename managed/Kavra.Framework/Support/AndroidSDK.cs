using System;
using System.Runtime.CompilerServices;
using Engine;

// Calls of the distribution channel's SDK in the Android activity. Without an activity (not on Android)
// every call does nothing and SDKChannelId gives null.
public sealed class AndroidSDKAgent : Component
{
    AndroidSDKAgent() { }

    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SDKLogin();
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SDKLogout();

    public static void SDKLoginGame(string gameUserId, string serverId, string roleId, string roleName, string serverName,
                                    string rank, string balance, string sociaty, string vipRank, string roleCreateTime,
                                    string roleRankUpTime)
    {
        LoginGameNative(gameUserId, serverId, roleId, roleName, serverName, rank, balance, sociaty, vipRank,
                        roleCreateTime, roleRankUpTime);
    }

    public static void SDKCreateRole(string gameUserId, string serverId, string roleId, string roleName, string serverName,
                                     string rank, string balance, string sociaty, string vipRank, string roleCreateTime,
                                     string roleRankUpTime)
    {
        CreateRoleNative(gameUserId, serverId, roleId, roleName, serverName, rank, balance, sociaty, vipRank,
                         roleCreateTime, roleRankUpTime);
    }

    public static void SDKPlayerInfo(string gameUserId, string serverId, string roleId, string roleName, string serverName,
                                     string rank, string balance, string sociaty, string vipRank, string roleCreateTime,
                                     string roleRankUpTime)
    {
        PlayerInfoNative(gameUserId, serverId, roleId, roleName, serverName, rank, balance, sociaty, vipRank,
                         roleCreateTime, roleRankUpTime);
    }

    [MethodImpl(MethodImplOptions.InternalCall)] public static extern string SDKChannelId();
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void showUserAgrement();

    public static void helpService(string SDKUid, string sid, string roleName, string roleId)
    {
        HelpServiceNative(SDKUid, sid, roleName, roleId);
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void LoginGameNative(string a, string b, string c, string d, string e, string f, string g, string h,
                                       string i, string j, string k);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void CreateRoleNative(string a, string b, string c, string d, string e, string f, string g, string h,
                                        string i, string j, string k);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void PlayerInfoNative(string a, string b, string c, string d, string e, string f, string g, string h,
                                        string i, string j, string k);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void HelpServiceNative(string uid, string sid, string roleName, string roleId);
}

// The channel's answers: Java sends "Run_LoginSuccessCallBack" (with the login text) and the other "Run_…"
// messages to the scene object holding this component; each calls the callback set here, if any.
public sealed class AndroidCallBack : Component
{
    AndroidCallBack() { }

    public void Set_LoginSuccessCallBack(Action<string> callBack) { SetLoginSuccess(objectId, callBack); }
    public void Set_LoginFailCallBack(Action callBack) { SetLoginFail(objectId, callBack); }
    public void Set_LoginOutCallBack(Action callBack) { SetLoginOut(objectId, callBack); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLoginSuccess(ulong id, Action<string> callBack);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLoginFail(ulong id, Action callBack);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLoginOut(ulong id, Action callBack);
}
