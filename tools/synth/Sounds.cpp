#include "Sounds.h"

#include <algorithm>
#include <cmath>

#include "Music.h"

namespace synth {
namespace {

// Every sound ends the same way: no DC, soft edges that start and end at zero, peak at -3 dBFS.
Buffer Finish(Buffer b, double fadeIn, double fadeOut) {
    RemoveDc(b);
    FadeIn(b, fadeIn);
    FadeOut(b, fadeOut);
    NormalisePeak(b, kPeakDbfs);
    return b;
}

// A burst of filtered noise starting at `at`, shaped by Hit(attack, tau).
void AddBurst(Buffer& b, Noise& noise, Biquad filter, double at, double attack, double tau, double gain) {
    const int start = std::max(0, Frames(at));
    const int length = std::min<int>(static_cast<int>(b.size()) - start, Frames(attack + tau * 9));
    for (int i = 0; i < length; ++i)
        b[static_cast<size_t>(start + i)] += static_cast<float>(gain * Hit(TimeOf(i), attack, tau) * filter.Run(noise.Next()));
}

// ---- interface sounds

Buffer Tap() {
    // A soft pop: a sine that drops from 1.4 kHz to 700 Hz in a few milliseconds, over a tiny click.
    Buffer b(static_cast<size_t>(Frames(0.09)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(static_cast<int>(i));
        phase += 2 * kPi * (700 + 700 * Decay(t, 0.012)) / kRate;
        b[i] = static_cast<float>(Hit(t, 0.0015, 0.022) * (std::sin(phase) + 0.15 * std::sin(2 * phase)));
    }
    Noise noise(11);
    AddBurst(b, noise, Biquad::HighPass(3000), 0, 0.0003, 0.0008, 0.25);
    return Finish(std::move(b), 0.001, 0.02);
}

Buffer Pick() {
    // A bright blip that slides up 1.2 octaves, with a glint on top.
    Buffer b(static_cast<size_t>(Frames(0.2)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(static_cast<int>(i));
        phase += 2 * kPi * 650 * std::pow(2.0, 1.2 * std::min(t / 0.07, 1.0)) / kRate;
        b[i] = static_cast<float>(Hit(t, 0.004, 0.07) *
                                  (std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase)));
    }
    AddModes(b, 0.05, {{2980, 0.22, 0.05}}, 0.003);
    return Finish(std::move(b), 0.002, 0.04);
}

Buffer Tick() {
    // A small wood block, struck lightly.
    Buffer b(static_cast<size_t>(Frames(0.06)));
    AddModes(b, 0, {{2300, 1.0, 0.007}, {3650, 0.5, 0.005}, {5200, 0.25, 0.003}}, 0.0004);
    Noise noise(23);
    AddBurst(b, noise, Biquad::BandPass(4000, 1.2), 0, 0.0002, 0.0015, 0.5);
    return Finish(std::move(b), 0.0005, 0.015);
}

// ---- the level

Buffer Button() {
    // The trap's button: a press (a click over a low thump) and, a moment later, the softer release.
    Buffer b(static_cast<size_t>(Frames(0.16)));
    AddModes(b, 0, {{160, 0.6, 0.02}, {1900, 0.7, 0.006}, {3400, 0.35, 0.004}}, 0.0008, 0.15, 0.005);
    Noise noise(31);
    AddBurst(b, noise, Biquad::HighPass(2500), 0, 0.0002, 0.001, 0.5);
    AddModes(b, 0.055, {{1350, 0.45, 0.006}, {2600, 0.2, 0.004}}, 0.0008);
    AddBurst(b, noise, Biquad::HighPass(2500), 0.055, 0.0002, 0.001, 0.25);
    return Finish(std::move(b), 0.0008, 0.03);
}

Buffer HandIn() {
    // A piece of wood set down on the ship: a muffled knock with a little chime for the reward.
    Buffer b(static_cast<size_t>(Frames(0.28)));
    AddModes(b, 0, {{300, 1.0, 0.045}, {828, 0.45, 0.025}, {1620, 0.2, 0.014}, {2680, 0.08, 0.008}}, 0.001, 0.08, 0.006);
    AddModes(b, 0, {{105, 0.7, 0.05}}, 0.002);
    Noise noise(41);
    AddBurst(b, noise, Biquad::LowPass(2500), 0, 0.0005, 0.004, 0.4);
    AddModes(b, 0.02, {{1568, 0.18, 0.09}, {2352, 0.07, 0.06}}, 0.003);
    return Finish(std::move(b), 0.001, 0.05);
}

// An axe blow into a trunk: the strike, the trunk's woody ring (modes of a bar), a low thud, the crack
// of the wood giving way and a scatter of splinters.
struct Blow {
    double body;      // lowest mode of the trunk, Hz
    double thud;      // Hz
    double crack;     // centre of the crack's band, Hz
    double splinters; // clicks per second at the strike
    uint32_t seed;
};

Buffer Lumber(const Blow& w) {
    Buffer b(static_cast<size_t>(Frames(0.36)));
    Noise noise(w.seed);
    AddBurst(b, noise, Biquad::LowPass(7000), 0, 0.0003, 0.0018, 0.9);
    AddModes(b, 0.0005,
             {{w.body, 1.0, 0.07}, {w.body * 2.76, 0.6, 0.045}, {w.body * 5.40, 0.35, 0.026}, {w.body * 8.93, 0.18, 0.015}},
             0.0015, 0.25, 0.012);
    AddModes(b, 0, {{w.thud, 0.8, 0.055}}, 0.003, 0.4, 0.02);
    AddBurst(b, noise, Biquad::BandPass(w.crack, 1.4), 0.002, 0.0004, 0.014, 1.0);

    // Splinters: short clicks at random moments, fewer and softer as the blow dies away.
    Biquad band = Biquad::BandPass(5500, 1.0);
    double excite = 0;
    const double clickDecay = std::exp(-1.0 / (0.0006 * kRate));
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(static_cast<int>(i));
        const double rate = w.splinters * Decay(t - 0.005, 0.05);
        if (t > 0.005 && noise.Uniform() < rate / kRate) excite = 0.5 * Decay(t, 0.08) * (0.5 + 0.5 * noise.Uniform());
        b[i] += band.Run(static_cast<float>(excite * noise.Next()));
        excite *= clickDecay;
    }
    return Finish(std::move(b), 0.0008, 0.08);
}

Buffer Lumber1() { return Lumber({190, 80, 3200, 900, 101}); }
Buffer Lumber2() { return Lumber({220, 95, 2600, 700, 202}); }
Buffer Lumber3() { return Lumber({165, 70, 3800, 1100, 303}); }

Buffer Bear() {
    // A beast's roar: a low voice whose pitch swells and sags, roughened by a fast growl, through a
    // mouth (three formant bands) that opens as the roar grows, with breath under it.
    const double length = 1.35;
    Buffer b(static_cast<size_t>(Frames(length)));
    Noise noise(4242);
    Biquad jitterSmooth = Biquad::LowPass(12);
    Biquad breathBand = Biquad::LowPass(1800);
    Biquad f1 = Biquad::BandPass(450, 4), f2 = Biquad::BandPass(1100, 5), f3 = Biquad::BandPass(2500, 6);
    Biquad chest = Biquad::LowPass(400);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(static_cast<int>(i));
        const double swell = std::sin(kPi * std::clamp(t / 1.25, 0.0, 1.0));
        const double jitter = jitterSmooth.Run(noise.Next()) * 200;  // a few Hz of wobble
        const double f0 = 78 + 30 * swell - 8 * t + jitter + 2 * std::sin(2 * kPi * 5.5 * t);
        phase += 2 * kPi * f0 / kRate;
        // Band-limited sawtooth: harmonics up to 3.8 kHz only.
        const int harmonics = std::max(1, static_cast<int>(3800 / f0));
        double saw = 0;
        for (int k = 1; k <= harmonics; ++k) saw += std::sin(k * phase) / k;
        // Roughness: a subharmonic (the voice folding every other cycle) and a slower flutter.
        const double growl = 1 + swell * (0.35 * std::sin(phase / 2) + 0.3 * std::sin(2 * kPi * 27 * t));
        const double source = saw * growl + 0.9 * breathBand.Run(noise.Next());
        if ((i & 63) == 0) {
            f1.TuneBandPass(450 + 300 * swell, 4);
            f2.TuneBandPass(1100 + 150 * swell, 5);
        }
        const double voiced = 1.6 * f1.Run(static_cast<float>(source)) + 1.2 * f2.Run(static_cast<float>(source)) +
                              0.7 * f3.Run(static_cast<float>(source)) + 0.15 * chest.Run(static_cast<float>(source));
        const double attack = t < 0.1 ? 0.5 - 0.5 * std::cos(kPi * t / 0.1) : 1.0;
        b[i] = static_cast<float>(voiced * attack * (0.6 + 0.4 * swell));
    }
    return Finish(std::move(b), 0.01, 0.3);
}

Buffer InTrap() {
    // The net: a swish as it flies, the snap of the rope pulling taut (a plucked string) with a
    // thump, then the net settling.
    Buffer b(static_cast<size_t>(Frames(0.8)));
    Noise noise(777);
    Biquad sweep = Biquad::BandPass(500, 2.0);
    for (int i = 0; i < Frames(0.26); ++i) {
        const double t = TimeOf(i);
        sweep.TuneBandPass(500 * std::pow(2600.0 / 500.0, std::min(t / 0.22, 1.0)), 2.0);
        const double amp = std::pow(std::min(t / 0.2, 1.0), 1.5) * (t > 0.2 ? Decay(t - 0.2, 0.02) : 1.0);
        b[static_cast<size_t>(i)] += static_cast<float>(0.5 * amp * sweep.Run(noise.Next()));
    }

    // The rope: a plucked string (a delay line of noise, averaged on every pass) at 98 Hz.
    const double snapAt = 0.21;
    {
        const int period = static_cast<int>(kRate / 98.0);
        std::vector<double> line(static_cast<size_t>(period));
        Biquad soft = Biquad::LowPass(2500);
        for (double& s : line) s = soft.Run(noise.Next());
        Buffer rope(b.size() - static_cast<size_t>(Frames(snapAt)));
        size_t at = 0;
        for (float& s : rope) {
            const size_t next = (at + 1) % line.size();
            const double out = line[at];
            line[at] = 0.5 * (line[at] + line[next]) * 0.975;
            at = next;
            s = static_cast<float>(out);
        }
        Mix(b, rope, snapAt, 0.7);
    }
    AddModes(b, snapAt, {{85, 0.8, 0.06}, {190, 0.3, 0.04}}, 0.002, 0.3, 0.015);

    // Settling: a rustle whose level flickers as the mesh shifts.
    Biquad rustle = Biquad::BandPass(3200, 3);
    Biquad flicker = Biquad::LowPass(30);
    for (size_t i = static_cast<size_t>(Frames(snapAt)); i < b.size(); ++i) {
        const double t = TimeOf(static_cast<int>(i)) - snapAt;
        const double level = std::max(0.0, 0.5 + 6 * flicker.Run(noise.Next()));
        b[i] += static_cast<float>(0.25 * level * Decay(t, 0.12) * rustle.Run(noise.Next()));
    }
    return Finish(std::move(b), 0.004, 0.12);
}

Buffer Pass() {
    // Level passed: a quick rising arpeggio on a bright mallet, landing on a ringing C major chord,
    // with a few glints over it.
    Buffer b(static_cast<size_t>(Frames(1.3)));
    auto note = [&](double at, double hz, double amp, double tau) {
        AddModes(b, at, {{hz, amp, tau}, {hz * 2, amp * 0.35, tau * 0.5}, {hz * 3, amp * 0.12, tau * 0.3}, {hz * 4.16, amp * 0.05, tau * 0.2}},
                 0.003);
    };
    note(0.000, 784.0, 0.7, 0.18);    // G5
    note(0.085, 1046.5, 0.7, 0.18);   // C6
    note(0.170, 1318.5, 0.7, 0.20);   // E6
    note(0.255, 1568.0, 0.8, 0.50);   // G6, and the chord under it
    note(0.255, 1046.5, 0.45, 0.55);
    note(0.255, 1318.5, 0.40, 0.50);
    note(0.255, 523.25, 0.35, 0.40);  // C5
    Noise noise(99);
    for (int k = 0; k < 4; ++k) {
        const double at = 0.32 + 0.11 * k + 0.03 * noise.Uniform();
        AddModes(b, at, {{k % 2 ? 4186.0 : 3136.0, 0.08, 0.05}}, 0.002);
    }
    return Finish(std::move(b), 0.002, 0.25);
}

}  // namespace

const std::vector<Sound>& GameSounds() {
    static const std::vector<Sound> sounds = {
        {"tap", "button tap", Tap},
        {"pick", "pick", Pick, false, -11.0},
        {"tick", "tick", Tick},
        {"bear", "a beast roars on spotting the lumberjack", Bear},
        {"inTrap", "a net catches a beast", InTrap},
        {"button", "the lumberjack steps on a trap's button", Button},
        {"pass", "level passed", Pass},
        {"handIn", "wood handed in at the ship", HandIn},
        {"lumber1", "axe blow", Lumber1},
        {"lumber2", "axe blow", Lumber2},
        {"lumber3", "axe blow", Lumber3},
        {"music", "the tune under play (loops)", Music, true, -12.0},
    };
    return sounds;
}

}  // namespace synth
