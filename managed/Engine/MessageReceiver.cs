namespace Engine
{
    // Whether a message that no component handles is an error ("SendMessage <method> has no receiver!").
    public enum MessageReceiver { Required = 0, Optional = 1 }
}
