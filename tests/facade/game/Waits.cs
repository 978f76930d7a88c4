using System.Collections;
using Engine;
using Kavra.Core;

namespace HotUpdateScripts.Facade
{
    // Routines that wait one way and note, in Events, the frame they asked in and the frame they resumed in.
    public static class Waits
    {
        public static string Events = "";

        public static void Start(string kind, float seconds)
        {
            CoroutineMgr.Instance.StartCoroutine(Waiting(kind, seconds));
        }

        static IEnumerator Waiting(string kind, float seconds)
        {
            yield return null;  // inside a frame from here on, after its per-frame pass
            long asked = Time.FrameCount;
            yield return Make(kind, seconds);
            Events += kind + ":" + asked + "->" + Time.FrameCount + ";";
        }

        static object Make(string kind, float seconds)
        {
            switch (kind)
            {
                case "game": return new WaitGameSeconds(seconds);
                case "real": return new WaitRealSeconds(seconds);
                case "physics": return new WaitPhysicsStep();
                case "end": return new WaitEndOfFrame();
                case "1ms": return ConstMgr.WaitFor1Sec;
                default: return null;
            }
        }
    }
}
