// Building blocks of the sound synthesiser: buffers of float samples at one fixed rate, a noise
// source that gives the same numbers on every run, envelopes, filters and the finishing steps
// (DC removal, fades, peak level) that every sound of the game goes through.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

inline int Frames(double seconds) { return static_cast<int>(seconds * kRate + 0.5); }
inline double TimeOf(int frame) { return static_cast<double>(frame) / kRate; }

// White noise in [-1, 1] from a 32-bit xorshift: the same seed gives the same sound everywhere.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float Next();
    // Uniform in [0, 1).
    double Uniform();

private:
    uint32_t state_;
};

// A second-order filter (the usual audio cookbook forms), run sample by sample.
class Biquad {
public:
    static Biquad LowPass(double hz, double q = 0.7071);
    static Biquad HighPass(double hz, double q = 0.7071);
    static Biquad BandPass(double hz, double q);  // peak gain 1 at `hz`
    // Re-tunes a band-pass while it runs (sweeps), keeping its state.
    void TuneBandPass(double hz, double q);
    float Run(float x);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// exp(-t / tau): 1 at t = 0, 0.37 after tau seconds.
double Decay(double t, double tau);
// A smooth rise over `attack` seconds (half a cosine), then exponential decay with time `tau`.
double Hit(double t, double attack, double tau);

// A damped sine: amplitude × Hit(t, attack, tau) × sin(2π f t).
struct Mode {
    double hz;
    double amplitude;
    double tau;
};
// Adds the sum of damped sines starting at `at` seconds (struck wood, bells, clicks); `bend` raises
// every frequency by that fraction at the strike and lets it fall back with time `bendTau`.
void AddModes(Buffer& out, double at, const std::vector<Mode>& modes, double attack, double bend = 0,
              double bendTau = 0.01);

void Mix(Buffer& out, const Buffer& in, double at, double gain);

// Finishing steps.
void RemoveDc(Buffer& b, double hz = 25);
void FadeIn(Buffer& b, double seconds);
void FadeOut(Buffer& b, double seconds);
// Scales so that the largest sample is at `dbfs` decibels below full scale.
void NormalisePeak(Buffer& b, double dbfs);
// Rounded 16-bit samples (the buffer must already lie within [-1, 1]).
std::vector<int16_t> ToPcm16(const Buffer& b);

}  // namespace synth
