namespace Engine
{
    // What a routine may yield to wait for something other than the next frame. The native routine runner
    // reads the kind and, for the timed ones, the field "seconds".

    // Resumes once `seconds` of scaled game time have passed (twice as fast under time scale 2).
    public sealed class WaitGameSeconds
    {
        public readonly float seconds;
        public WaitGameSeconds(float seconds) { this.seconds = seconds; }
    }

    // Resumes once `seconds` of real time have passed, whatever the time scale.
    public sealed class WaitRealSeconds
    {
        public readonly float seconds;
        public WaitRealSeconds(float seconds) { this.seconds = seconds; }
    }

    // Resumes right after the next physics step.
    public sealed class WaitPhysicsStep
    {
    }

    // Resumes at the end of the current frame, after every late update.
    public sealed class WaitEndOfFrame
    {
    }
}
