// The named timers' callbacks: completion, and progress from 0 to 1 each frame.
public delegate void CompleteTimerDel();
public delegate void UpdateTimerDel(float progress);
