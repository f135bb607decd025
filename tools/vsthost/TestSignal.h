#pragma once

#include <string>
#include <vector>

/** Test signals the host runs through a plug-in: planar stereo float. */
struct TestSignal
{
    std::vector<float> left, right;

    /** A sine of frequency Hz at peak level dBFS on both channels. */
    static TestSignal sine(double sampleRate, double seconds, double frequency, double levelDb);

    /** Pink-ish noise (Voss-McCartney), each channel independent, scaled so
        its RMS is levelDb dBFS; reproducible for one seed. */
    static TestSignal pinkNoise(double sampleRate, double seconds, double levelDb, unsigned seed = 1);

    /** Parses "sine", "noise"; false for anything else. */
    static bool make(const std::string& kind, double sampleRate, double seconds, double levelDb, TestSignal& out);
};
