using Engine;
using Kavra.Core;

namespace HotUpdateScripts
{
    // A component the game adds to an object of its own: it answers a message, blinks once after a delay and
    // is found again by its class.
    public class Beacon : ScriptComponent
    {
        int pings;

        public Beacon() { Log.Print("Beacon made on " + sceneObject.name); }

        void Awake() { Log.Print("Beacon awake on " + sceneObject.name); }

        void Ping(string from)
        {
            pings++;
            Log.Print("Beacon on " + sceneObject.name + " pinged by " + from + " (" + pings + ")");
        }

        void Blink() { Log.Print("Beacon on " + sceneObject.name + " blinks after " + Spinner.Text(Time.GameTime) + " s of game time"); }

        // Adds a beacon, messages it, schedules its blink and clones the bound wheel of the game scene.
        public static void Show()
        {
            var lighthouse = new SceneObject("Lighthouse");
            Beacon beacon = lighthouse.AddComponent<Beacon>();
            lighthouse.SendMessage("Ping", "the demo", MessageReceiver.Optional);
            beacon.Invoke("Blink", 1f);
            Log.Print("Beacon found by its class: " + (lighthouse.GetComponent<Beacon>() == beacon));

            SceneObject wheel = SceneObject.Find("Wheel");
            Spinner spinner = wheel == null ? null : wheel.GetComponent<Spinner>();
            if (spinner == null) return;
            Spinner copy = Engine.Object.Clone(spinner);
            Log.Print("Wheel cloned: the copy spins on " + copy.sceneObject.name + ", the original on " + spinner.sceneObject.name);
        }
    }
}
