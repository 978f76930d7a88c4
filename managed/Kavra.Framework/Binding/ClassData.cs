using System;

namespace Kavra.Core
{
    // One managed class to bind onto a scene object. Game code builds these itself and hands them to
    // ClassBind.AddClass and ClassBind.Active; the run-time members are set by those calls.
    [Serializable]
    public class ClassData
    {
        public string classNamespace = "HotUpdateScripts";
        public string className = "";
        public bool activeAfter = true;
        public FieldList fields = new FieldList();

#pragma warning disable 0649 // written by the native side
        [NonSerialized] internal bool boundData;
        [NonSerialized] internal bool added;
        [NonSerialized] internal bool activated;
        [NonSerialized] internal object clrInstance;
#pragma warning restore 0649
        [NonSerialized] Type classType;

        public bool BoundData { get { return boundData; } set { boundData = value; } }
        public bool Added { get { return added; } set { added = value; } }
        public bool Activated { get { return activated; } set { activated = value; } }
        // The adaptor component hosting the instance (for a script component class, the instance itself).
        public object ClrInstance { get { return clrInstance; } set { clrInstance = value; } }
        public Type ClassType { get { return classType; } set { classType = value; } }

        // The full name the class is known by: the bare class name in the global namespace.
        public string GetClassTypeName
        {
            get { return string.IsNullOrEmpty(classNamespace) ? className : classNamespace + "." + className; }
        }

        public void SetFieldEleType(int index) { fields[index].FieldTypeDef = GetClassTypeName; }
    }
}
