// Locals only pin down the result types game code relies on; nothing reads them.
#pragma warning disable 219

using System;
using System.Collections.Generic;
using Engine;
using Engine.Events;
using Engine.Skeleton;
using Engine.Tweening;
using Engine.Video;
using Kavra.Core;
using Kavra.Json;

namespace HotUpdateScripts.Probe
{
    // Vector arithmetic held inline, JSON of floats and observable values, and game methods handed to native
    // code as the callback types it takes. Only compiled.
    public class ValuesAndCallbacks
    {
        public class Saved
        {
            public float speed;
            public BindableProperty<int> level = new BindableProperty<int>(1);
            public BindableProperty<string> name = new BindableProperty<string>("a");
        }

        public void Arithmetic(Vector2 a2, Vector2 b2, Vector3 a3, Vector3 b3, Quaternion q)
        {
            Vector2 sum2 = a2 + b2 - b2 * 2f / 3f;
            Vector3 sum3 = -a3 + b3 * 0.5f;
            Vector3 turned = q * a3;
            Quaternion both = q * q;
            bool same = a3 == b3 || a2 != b2 || both == q;
        }

        public void Json()
        {
            string text = JsonMapper.ToJson(new Saved());
            Saved back = JsonMapper.ToObject<Saved>(text);
            JsonData tree = JsonMapper.ToObject(text);
            object any = JsonMapper.ToObject(text, typeof(Saved));
        }

        public void Callbacks()
        {
            EngineAction none = () => { };
            EngineAction<string> text = s => { };
            EngineAction<bool> flag = b => { };
            EngineAction<float> amount = f => { };
            EngineAction<int> count = i => { };
            EngineAction<Vector2> point = v => { };
            TweenCallback done = () => { };
            TweenSetter<float> setFloat = f => { };
            TweenGetter<Vector3> getVector = () => Vector3.Zero;
            TweenSetter<Vector3> setVector = v => { };
            TweenGetter<Quaternion> getRotation = () => Quaternion.Identity;
            TweenSetter<Quaternion> setRotation = r => { };
            CompleteTimerDel finished = () => { };
            UpdateTimerDel progress = p => { };
            TrackEntryDelegate played = entry => { };
            TrackEntryEventDelegate fired = (entry, e) => { };
            VideoPlayer.EventHandler video = player => { };
            Application.LogCallback logged = (condition, stackTrace, type) => { };
            Predicate<SceneObject> active = o => o != null;
            Comparison<int> order = (x, y) => x - y;
            var list = new List<long> { 2, 1 };
            list.Sort((x, y) => x.CompareTo(y));
        }
    }
}
