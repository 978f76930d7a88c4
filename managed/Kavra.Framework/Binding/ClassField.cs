using System;

namespace Kavra.Core
{
    // One member value of a class-binding entry; `fieldType` says which slot holds it.
    [Serializable]
    public class ClassField
    {
        public string fieldName;
        public string FieldTypeDef;
        public FieldType fieldType;
        public string value;
        public string path;
        public Engine.Object sceneObject;
        public string[] primitiveTypeList;
        public Engine.Object[] engineObjectTypeList;
        public Engine.Color color;
        public Engine.Vector2 v2;
        public Engine.Vector3 v3;
        public Engine.Vector4 v4;
        public Engine.Quaternion q;
        public Engine.Matrix4x4 m4;
        public Engine.Rect r;
        public Engine.LayerMask lm;
        public string enumVal;
        public long enumActualVal;
    }

    // The ordered member values of one entry.
    [Serializable]
    public class FieldList : System.Collections.Generic.List<ClassField>
    {
    }
}
