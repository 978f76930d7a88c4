using System;
using System.Collections.Generic;

namespace Kavra.Core
{
    // A value that tells its listeners when a write changes it. Game code binds interface and game state to it;
    // the JSON tables write it as the text of its value.
    //
    // Equality is the value's own after boxing: for floating-point values NaN equals NaN and 0 equals -0, so
    // such writes raise nothing. A listener's exception reaches the writer; the value has already changed then,
    // and when OnChange throws, OnChangeWithOldVal is not called.
    public class BindableProperty<T>
    {
        public Action<T> OnChange;
        public Action<T, T> OnChangeWithOldVal;
        T _value;

        public BindableProperty() { }

        // The initial value; raises nothing.
        public BindableProperty(T val) { _value = val; }

        public T Value
        {
            get { return _value; }
            set
            {
                if (EqualityComparer<T>.Default.Equals(_value, value)) return;
                T old = _value;
                _value = value;
                if (OnChange != null) OnChange(value);
                // A listener of OnChange may have written again: the second event sees the newest value.
                if (OnChangeWithOldVal != null) OnChangeWithOldVal(old, _value);
            }
        }

        // Back to the default of T, silently.
        public void Clear() { _value = default(T); }

        public static implicit operator T(BindableProperty<T> property) { return property.Value; }

        // The value's text by the runtime's general conversion (the current culture for fractions); "null" for
        // none.
        public override string ToString() { return _value == null ? "null" : _value.ToString(); }
    }
}
