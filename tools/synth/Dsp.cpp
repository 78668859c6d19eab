/*
 * Generates and shapes float sound buffers: noise, filters and struck modes supply material, Mix
 * combines it, and the finishing steps prepare it for 16-bit output. Filters and noise carry state
 * from call to call, so the order of samples matters, while the buffer functions work in place.
 * RemoveDc belongs before the fades, because its output depends on earlier samples and would
 * disturb the zeros they leave at the ends; NormalisePeak only scales, so those zeros survive it.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace synth {

float Noise::Next() { return static_cast<float>(Uniform() * 2.0 - 1.0); }

double Noise::Uniform() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Keeping the upper 24 bits and dividing by 2^24 makes the largest result 1 - 2^-24, so 1 is
    // never returned.
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
}

namespace {
struct Coeffs {
    double b0, b1, b2, a0, a1, a2;
};
Coeffs Cookbook(int kind, double hz, double q) {
    // The clamp keeps the frequency between 10 Hz and 21609 Hz, below half the sample rate, so
    // sin(w) stays positive. `q` must be above 0. The results are not yet divided by a0; callers
    // do that.
    const double w = 2 * kPi * std::clamp(hz, 10.0, kRate * 0.49) / kRate;
    const double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    switch (kind) {
        case 0: return {(1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha};
        case 1: return {(1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha};
        default: return {alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha};
    }
}
}  // namespace

Biquad Biquad::LowPass(double hz, double q) {
    Biquad f;
    Coeffs c = Cookbook(0, hz, q);
    f.b0_ = c.b0 / c.a0, f.b1_ = c.b1 / c.a0, f.b2_ = c.b2 / c.a0, f.a1_ = c.a1 / c.a0, f.a2_ = c.a2 / c.a0;
    return f;
}

Biquad Biquad::HighPass(double hz, double q) {
    Biquad f;
    Coeffs c = Cookbook(1, hz, q);
    f.b0_ = c.b0 / c.a0, f.b1_ = c.b1 / c.a0, f.b2_ = c.b2 / c.a0, f.a1_ = c.a1 / c.a0, f.a2_ = c.a2 / c.a0;
    return f;
}

Biquad Biquad::BandPass(double hz, double q) {
    Biquad f;
    f.TuneBandPass(hz, q);
    return f;
}

void Biquad::TuneBandPass(double hz, double q) {
    Coeffs c = Cookbook(2, hz, q);
    // Replaces the coefficients alone; the stored inputs and outputs carry on, so a sweep does not
    // restart the filter.
    b0_ = c.b0 / c.a0, b1_ = c.b1 / c.a0, b2_ = c.b2 / c.a0, a1_ = c.a1 / c.a0, a2_ = c.a2 / c.a0;
}

float Biquad::Run(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older values must be shifted first, or x2_ and y2_ would receive the new sample.
    x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
    return static_cast<float>(y);
}

double Decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }

double Hit(double t, double attack, double tau) {
    if (t < 0) return 0;
    // Reaches 1 at t = attack, where the decay also starts from 1, so there is no step between
    // them. With an attack of 0 this branch is never taken, which avoids dividing by zero.
    if (t < attack) return 0.5 - 0.5 * std::cos(kPi * t / attack);
    return std::exp(-(t - attack) / tau);
}

void AddModes(Buffer& out, double at, const std::vector<Mode>& modes, double attack, double bend, double bendTau) {
    // A negative start is moved to the buffer's beginning. A start past its end makes `length`
    // negative, so nothing is added.
    const int start = std::max(0, Frames(at));
    for (const Mode& m : modes) {
        if (m.hz >= kRate * 0.45) continue;  // above what the rate can carry
        double phase = 0;
        // Long enough for the mode to fall below -100 dB.
        const int length = std::min<int>(static_cast<int>(out.size()) - start, Frames(attack + m.tau * 11.5));
        for (int i = 0; i < length; ++i) {
            const double t = TimeOf(i);
            const double hz = m.hz * (1 + bend * Decay(t, bendTau));
            // The phase is summed step by step because the frequency changes: with a bend of 0.5,
            // a 400 Hz mode starts at 600 Hz and glides down without jumps in the wave.
            phase += 2 * kPi * hz / kRate;
            out[static_cast<size_t>(start + i)] += static_cast<float>(m.amplitude * Hit(t, attack, m.tau) * std::sin(phase));
        }
    }
}

void Mix(Buffer& out, const Buffer& in, double at, double gain) {
    const int start = Frames(at);
    for (size_t i = 0; i < in.size(); ++i) {
        const long j = start + static_cast<long>(i);
        // Whatever falls before or after `out` is dropped; the buffer never grows.
        if (j >= 0 && j < static_cast<long>(out.size())) out[static_cast<size_t>(j)] += static_cast<float>(gain * in[i]);
    }
}

void RemoveDc(Buffer& b, double hz) {
    // One-pole high-pass: y[n] = r (y[n-1] + x[n] - x[n-1]).
    const double r = std::exp(-2 * kPi * hz / kRate);
    double px = 0, py = 0;
    for (float& s : b) {
        const double y = r * (py + s - px);
        // The input has to be saved before `s` is overwritten, since the next step needs the
        // unfiltered value. At 25 Hz r is about 0.9964, so a constant offset dies away slowly.
        px = s;
        py = y;
        s = static_cast<float>(y);
    }
}

void FadeIn(Buffer& b, double seconds) {
    const int n = std::min<int>(Frames(seconds), static_cast<int>(b.size()));
    // Starts at exactly zero. When `n` is 0 the loop does not run, so the division is never
    // reached.
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / n));
}

void FadeOut(Buffer& b, double seconds) {
    const int n = std::min<int>(Frames(seconds), static_cast<int>(b.size()));
    const size_t size = b.size();
    for (int i = 0; i < n; ++i) {
        // i = 0 is the last sample, which ends at exactly zero.
        b[size - 1 - static_cast<size_t>(i)] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / n));
    }
}

void NormalisePeak(Buffer& b, double dbfs) {
    float peak = 0;
    for (float s : b) peak = std::max(peak, std::abs(s));
    // Silence has no peak to scale, so it is left as it is.
    if (peak <= 0) return;
    const float gain = static_cast<float>(std::pow(10.0, dbfs / 20.0) / peak);
    for (float& s : b) s *= gain;
}

std::vector<int16_t> ToPcm16(const Buffer& b) {
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

}  // namespace synth
