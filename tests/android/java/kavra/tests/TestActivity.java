package kavra.tests;

import java.util.ArrayList;
import java.util.List;
import kavra.engine.Player;

// Stands in for a device's activity with a channel SDK: records each call with its arguments, and answers
// the login calls the way a channel does, with messages to the scene object holding the callbacks.
public class TestActivity {
    private static final List<String> calls = new ArrayList<>();
    public static String callbackObject = "SDKCallBack";
    public static boolean failNext = false;

    public static void install() { Player.currentActivity = new TestActivity(); }

    public static String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    private static void record(String name, String... args) {
        if (failNext) {
            failNext = false;
            throw new IllegalStateException(name + " failed in the channel");
        }
        calls.add(args.length == 0 ? name : name + ":" + String.join(",", args));
    }

    public void SDKInit() { record("SDKInit"); }
    public void SDKLogin() {
        record("SDKLogin");
        Player.sendMessage(callbackObject, "Run_LoginSuccessCallBack", "token:42 ü");
    }
    public void SDKLogout() {
        record("SDKLogout");
        Player.sendMessage(callbackObject, "Run_LoginOutCallBack", null);
    }
    public void SDKLoginGame(String a, String b, String c, String d, String e, String f, String g, String h, String i,
                             String j, String k) { record("SDKLoginGame", a, b, c, d, e, f, g, h, i, j, k); }
    public void SDKCreateRole(String a, String b, String c, String d, String e, String f, String g, String h, String i,
                              String j, String k) { record("SDKCreateRole", a, b, c, d, e, f, g, h, i, j, k); }
    public void SDKPlayerInfo(String a, String b, String c, String d, String e, String f, String g, String h, String i,
                              String j, String k) { record("SDKPlayerInfo", a, b, c, d, e, f, g, h, i, j, k); }
    public void SDKRegister(String gameUserId) { record("SDKRegister", gameUserId); }
    public String SDKChannelId() {
        record("SDKChannelId");
        return "channel-7";
    }
    public void showUserAgrement() { record("showUserAgrement"); }
    public void helpService(String uid, String sid, String roleName, String roleId) {
        record("helpService", uid, sid, roleName, roleId);
    }
}
