using System.Collections.Generic;
using System.Globalization;
using Kavra.Core;

// The demo's classes that the game scene binds onto its objects (class binding): the scene file names each
// class and the values of its members; they report their life in the log.
namespace HotUpdateScripts
{
    public enum Difficulty { Easy, Normal, Hard }

    // Turns its scene object about an axis and reports how far it has turned.
    public class Spinner : Engine.ScriptComponent
    {
        public string label;
        public float degreesPerSecond;
        public Engine.Vector3 axis;
        public int reportEvery = 60;

        float turned;
        int frames;

        void Awake()
        {
            Log.Print("Spinner " + label + " awake on " + name + ": " + Text(degreesPerSecond) + " degrees per second");
        }

        void Start() { Log.Print("Spinner " + label + " starts"); }

        void Update()
        {
            turned += degreesPerSecond * Engine.Time.DeltaTime;
            transform.localRotation = Engine.Quaternion.AngleAxis(turned, axis);
            if (++frames % reportEvery == 0) Log.Print("Spinner " + label + ": " + Text(turned) + " degrees after " + frames + " frames");
        }

        internal static string Text(float value) { return value.ToString("0.##", CultureInfo.InvariantCulture); }
    }

    // Greets the spinner it was given in the scene file, which exists and holds its values already.
    public class Greeter : Engine.ScriptComponent
    {
        public Spinner partner;
        public Engine.SceneObject lookAt;
        public Difficulty difficulty;

        void Awake()
        {
            Log.Print("Greeter awake: partner " + (partner == null ? "none" : partner.label) + ", looking at " +
                      (lookAt == null ? "nothing" : lookAt.name) + ", difficulty " + difficulty);
        }

        void Start() { Log.Print("Greeter starts"); }
    }

    // A plain class (no component) that the binding hosts on its scene object.
    public class Scoreboard : KBehaviour
    {
        public int start;
        public List<int> bonuses;
        public Engine.Color tint;

        int total;

        void Awake()
        {
            total = start;
            if (bonuses != null) foreach (int bonus in bonuses) total += bonus;
            Log.Print("Scoreboard awake: " + total + " points, tint " + Spinner.Text(tint.r) + "/" + Spinner.Text(tint.g) + "/" +
                      Spinner.Text(tint.b));
        }

        void Start() { Log.Print("Scoreboard starts on " + (_sceneObject == null ? "nothing" : ((Engine.SceneObject)_sceneObject).name)); }
    }
}
