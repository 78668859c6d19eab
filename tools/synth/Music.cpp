#include "Music.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Sounds.h"

namespace synth {
namespace {

constexpr double kBeat = 0.5;            // seconds (120 beats a minute)
constexpr double kEighth = kBeat / 2;
constexpr int kBars = 8;
constexpr double kLoop = kBars * 4 * kBeat;

double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Everything is written into two loops' worth of samples; the second is then folded onto the
// first, so whatever rings past the end of the loop sounds again at its start.
struct Track {
    Buffer b = Buffer(static_cast<size_t>(2 * Frames(kLoop)), 0.0f);
    void Add(int frame, double v) {
        if (frame >= 0 && frame < static_cast<int>(b.size())) b[static_cast<size_t>(frame)] += static_cast<float>(v);
    }
};

// A held tone: a sine with some of its octave, shaped by `envelope(t)`, bent by `pitch(t)` (a
// factor around 1), let go after `length` seconds with a short release.
template <class Envelope, class Pitch>
void Tone(Track& t, double at, double hz, double length, double release, double octave, double gain, Envelope envelope,
          Pitch pitch) {
    const int start = Frames(at), n = Frames(length + 4 * release);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double s = TimeOf(i);
        phase += 2 * kPi * hz * pitch(s) / kRate;
        double env = envelope(s);
        if (s > length) env *= Decay(s - length, release);
        t.Add(start + i, gain * env * (std::sin(phase) + octave * std::sin(2 * phase)));
    }
}

// A whistle: a breath of octave, a soft start, a vibrato that comes in once the note has settled.
void Whistle(Track& t, double at, int midi, double length, double gain) {
    Tone(t, at, Hz(midi), length, 0.02, 0.12, gain,
         [](double s) { return std::min(1.0, s / 0.025) * (0.75 + 0.25 * Decay(s, 0.08)); },
         [](double s) { return 1 + 0.004 * std::sin(2 * kPi * 5.2 * s) * std::clamp((s - 0.12) / 0.15, 0.0, 1.0); });
}

// A plucked, marimba-like chord tone: a bar's modes (1 : 3.9 : 9.2), the upper ones short.
void Pluck(Track& t, double at, int midi, double gain) {
    const double hz = Hz(midi);
    const int start = Frames(at), n = Frames(0.6);
    double p1 = 0, p2 = 0, p3 = 0;
    for (int i = 0; i < n; ++i) {
        const double s = TimeOf(i);
        p1 += 2 * kPi * hz / kRate;
        p2 += 2 * kPi * hz * 3.9 / kRate;
        p3 += 2 * kPi * hz * 9.2 / kRate;
        const double v = Hit(s, 0.002, 0.16) * std::sin(p1) + 0.3 * Hit(s, 0.001, 0.03) * std::sin(p2) +
                         0.08 * Hit(s, 0.0005, 0.01) * std::sin(p3);
        t.Add(start + i, gain * v);
    }
}

// A round bass: a sine and its octave, plucked.
void Bass(Track& t, double at, int midi, double length, double gain) {
    Tone(t, at, Hz(midi), length, 0.012, 0.25, gain, [](double s) { return Hit(s, 0.006, 0.35); }, [](double) { return 1.0; });
}

// A soft kick: a sine that falls from 110 Hz to 48 Hz.
void Kick(Track& t, double at, double gain) {
    const int start = Frames(at), n = Frames(0.3);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double s = TimeOf(i);
        phase += 2 * kPi * (48 + 62 * Decay(s, 0.03)) / kRate;
        t.Add(start + i, gain * Hit(s, 0.002, 0.07) * std::sin(phase));
    }
}

// A shaker: a short burst of bright noise.
void Shake(Track& t, Noise& noise, double at, double gain) {
    Biquad band = Biquad::BandPass(7500, 1.2);
    const int start = Frames(at), n = Frames(0.06);
    for (int i = 0; i < n; ++i) t.Add(start + i, gain * Hit(TimeOf(i), 0.004, 0.012) * band.Run(noise.Next()));
}

}  // namespace

Buffer Music() {
    Track t;
    Noise noise(2024);
    // C | Am | F | G | C | Am | F G | C, as chord tones (MIDI) and a bass root for each half bar.
    struct Half {
        int root;
        int chord[3];
    };
    const Half C{36, {60, 64, 67}}, Am{33, {57, 60, 64}}, F{29, {57, 60, 65}}, G{31, {59, 62, 67}};
    const Half halves[kBars * 2] = {C, C, Am, Am, F, F, G, G, C, C, Am, Am, F, G, C, C};
    // The melody on eighths: {eighth from the start, note, length in eighths}.
    struct Note {
        int at, midi, len;
    };
    const Note melody[] = {
        // bar 1-4: a question
        {0, 76, 2}, {2, 79, 2}, {4, 81, 1}, {5, 79, 1}, {6, 76, 2},
        {8, 72, 2}, {10, 74, 1}, {11, 76, 3}, {14, 74, 2},
        {16, 69, 2}, {18, 72, 2}, {20, 74, 1}, {21, 72, 1}, {22, 69, 2},
        {24, 67, 4}, {28, 71, 2}, {30, 74, 2},
        // bar 5-8: the answer, home again
        {32, 76, 2}, {34, 79, 2}, {36, 84, 2}, {38, 81, 1}, {39, 79, 1},
        {40, 76, 2}, {42, 74, 1}, {43, 72, 3}, {46, 74, 1}, {47, 76, 1},
        {48, 81, 2}, {50, 79, 2}, {52, 74, 2}, {54, 76, 1}, {55, 74, 1},
        {56, 72, 5}, {62, 67, 2},
    };
    for (const Note& n : melody) Whistle(t, n.at * kEighth, n.midi, n.len * kEighth * 0.92, 0.32);

    for (int h = 0; h < kBars * 2; ++h) {
        const double at = h * 2 * kBeat;
        const Half& c = halves[h];
        Bass(t, at, c.root, kBeat * 0.9, 0.26);
        Bass(t, at + kBeat * 1.5, c.root + 12, kBeat * 0.4, 0.14);  // a little lift into the next
        Kick(t, at, 0.22);
        // The chord on the off-beats: a bouncy after-beat.
        for (int k = 0; k < 2; ++k) {
            const double off = at + k * kBeat + kEighth;
            for (int i = 0; i < 3; ++i) Pluck(t, off + 0.004 * i, c.chord[i], 0.14);
        }
        for (int e = 0; e < 4; ++e) Shake(t, noise, at + e * kEighth, e % 2 ? 0.12 : 0.06);
    }

    // Fold the second loop onto the first, take out any offset and bring the peak level in line.
    const size_t n = t.b.size() / 2;
    Buffer out(n);
    for (size_t i = 0; i < n; ++i) out[i] = t.b[i] + t.b[i + n];
    const double mean = std::accumulate(out.begin(), out.end(), 0.0) / static_cast<double>(n);
    for (float& s : out) s = static_cast<float>(s - mean);
    NormalisePeak(out, kPeakDbfs);
    return out;
}

}  // namespace synth
