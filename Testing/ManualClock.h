// A clock for the code under test that takes its time source (and its sleep)
// as a function pointer: it stands still until the test moves it, so a test
// neither sleeps nor depends on how loaded the machine is.
#pragma once

class ManualClock
{
public:
    // Seconds; 0 until set or advanced.
    static double Now();
    static void Set(double seconds);
    // Moves the clock on; as a sleep function, a sleep passes at once.
    static void Advance(double seconds);
};
