/*
 * Turns 16-bit samples into numbers and a picture, so that a sound can be judged without playing
 * it. Measure works out levels in the time domain and then a brightness figure from overlapping
 * spectra; PlotPng draws the waveform and a spectrogram into one RGB buffer and writes it out.
 * Both rely on Spectrum, which windows a frame, runs Fft on it and scales the result so that Db
 * can read it against full scale.
 */
#include "Analysis.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Works on amplitudes, hence the factor 20: 0.5 gives about -6 dB. Zero would give minus infinity,
// so silence is reported as -200, the same value Levels starts with.
double Db(double v) { return v > 0 ? 20 * std::log10(v) : -200; }

// In-place radix-2 FFT; the size must be a power of two.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Reorders the input by reversed index bits, which lets the passes below work in place. `j`
    // counts upwards from the top bit: for n = 8 it runs 4, 2, 6 as i runs 1, 2, 3. Testing i < j
    // swaps a pair once instead of swapping it back again.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 into transforms of `len`. `u` and `v` are
    // copies, since the first write overwrites an input of the second.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * kPi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> z = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * z;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                z *= w;
            }
        }
    }
}

// Magnitudes of a Hann-windowed frame of `n` samples centred on `centre`.
std::vector<double> Spectrum(const std::vector<int16_t>& s, long centre, size_t n) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i) {
        const long j = centre - static_cast<long>(n / 2) + static_cast<long>(i);
        // Positions outside the sound count as silence, so a frame may hang over either end and a
        // sound shorter than `n` still works. The index is signed to make the test against 0
        // meaningful.
        const double x = j >= 0 && j < static_cast<long>(s.size()) ? s[static_cast<size_t>(j)] / 32768.0 : 0.0;
        a[i] = x * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n)));
    }
    Fft(a);
    std::vector<double> mag(n / 2);
    // A sine's energy is split between two mirrored halves and the window halves it again, so 4 /
    // n brings a full-scale sine centred on a bin back to 1, or 0 dB.
    for (size_t i = 0; i < n / 2; ++i) mag[i] = std::abs(a[i]) * 4.0 / static_cast<double>(n);  // Hann gain 0.5
    return mag;
}

}  // namespace

Levels Measure(const std::vector<int16_t>& s, int rate) {
    Levels l;
    if (s.empty() || rate <= 0) return l;
    l.seconds = static_cast<double>(s.size()) / rate;
    double peak = 0, sum = 0;
    for (int16_t v : s) {
        const double x = v / 32768.0;
        peak = std::max(peak, std::abs(x));
        sum += x * x;
        if (v >= 32767 || v <= -32768) ++l.clipped;
    }
    l.peakDbfs = Db(peak);
    l.rmsDbfs = Db(std::sqrt(sum / static_cast<double>(s.size())));
    l.firstSample = s.front();
    l.lastSample = s.back();

    // 20 ms of samples, 882 at 44100 Hz, and at least one for very low rates. The running sum adds
    // the newest square and drops the one leaving the window, so the cost does not grow with the
    // window's length.
    const size_t win = std::max<size_t>(1, static_cast<size_t>(rate / 50));
    double loudest = 0, acc = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        acc += (s[i] / 32768.0) * (s[i] / 32768.0);
        if (i >= win) acc -= (s[i - win] / 32768.0) * (s[i - win] / 32768.0);
        loudest = std::max(loudest, acc);
    }
    // A sound shorter than the window is averaged over its own length, not diluted by samples it
    // does not have.
    l.loudestDbfs = Db(std::sqrt(std::max(0.0, loudest) / static_cast<double>(std::min(win, s.size()))));
    const size_t tail = std::min(s.size(), static_cast<size_t>(rate / 100));
    double tailSum = 0;
    for (size_t i = s.size() - tail; i < s.size(); ++i) tailSum += (s[i] / 32768.0) * (s[i] / 32768.0);
    l.tailDbfs = Db(std::sqrt(tailSum / static_cast<double>(tail)));

    // Energy-weighted spectral centroid over frames of 2048 samples.
    const size_t n = 2048;
    double weighted = 0, energy = 0;
    // Frames overlap by half. Running the centre past the end by half a frame covers the last
    // samples, and gives even a very short sound one frame.
    for (long c = static_cast<long>(n / 2); c < static_cast<long>(s.size()) + static_cast<long>(n / 2); c += static_cast<long>(n / 2)) {
        const auto mag = Spectrum(s, c, n);
        // Bin 0 is skipped so that a constant offset does not pull the centroid down. Bin k stands
        // for k * rate / n Hz: bin 100 at 44100 Hz is about 2153 Hz.
        for (size_t k = 1; k < mag.size(); ++k) {
            const double e = mag[k] * mag[k];
            weighted += e * static_cast<double>(k) * rate / static_cast<double>(n);
            energy += e;
        }
    }
    l.centroidHz = energy > 0 ? weighted / energy : 0;
    return l;
}

bool PlotPng(const std::vector<int16_t>& s, int rate, const std::string& file, std::string& error) {
    const int width = 900, waveH = 200, specH = 260, height = waveH + specH;
    std::vector<uint8_t> px(static_cast<size_t>(width * height * 3), 0);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &px[static_cast<size_t>((y * width + x) * 3)];
        p[0] = r, p[1] = g, p[2] = b;
    };
    if (s.empty()) {
        error = "no samples to plot";
        return false;
    }
    // Waveform: full scale at the edges of the band, -3 dBFS marked.
    const double perColumn = static_cast<double>(s.size()) / width;
    const int mid = waveH / 2;
    const int mark = static_cast<int>(mid * std::pow(10.0, -3.0 / 20.0));
    for (int x = 0; x < width; ++x) {
        set(x, mid, 60, 60, 60);
        set(x, mid - mark, 90, 40, 40);
        set(x, mid + mark, 90, 40, 40);
        // A column takes at least one sample. With 450 samples perColumn is 0.5, so columns 0 and
        // 1 both show sample 0 rather than an empty range.
        const size_t a = static_cast<size_t>(x * perColumn), b = std::max(a + 1, static_cast<size_t>((x + 1) * perColumn));
        int lo = 32767, hi = -32768;
        for (size_t i = a; i < std::min(b, s.size()); ++i) lo = std::min<int>(lo, s[i]), hi = std::max<int>(hi, s[i]);
        // Rows grow downwards, so the highest sample gives the upper end. A sample of -32768 lands
        // on row 200, the spectrogram's first row, which is painted over afterwards.
        const int y0 = mid - hi * mid / 32768, y1 = mid - lo * mid / 32768;
        for (int y = y0; y <= y1; ++y) set(x, y, 120, 220, 140);
    }
    // Spectrogram.
    const size_t n = 2048;
    const double lowHz = 50, highHz = 16000;
    for (int x = 0; x < width; ++x) {
        const auto mag = Spectrum(s, static_cast<long>((x + 0.5) * perColumn), n);
        for (int y = 0; y < specH; ++y) {
            const double hz = lowHz * std::pow(highHz / lowHz, 1.0 - (y + 0.5) / specH);
            // Nearest bin, held to the last one: at a rate of 22050 Hz the 16 kHz row would ask
            // for bin 1486 of 1024.
            const size_t k = std::min(mag.size() - 1, static_cast<size_t>(hz * static_cast<double>(n) / rate + 0.5));
            // Maps -90 dB to 0 and 0 dB to 1, so -45 dB gives 0.5.
            const double v = std::clamp((Db(mag[k]) + 90) / 90, 0.0, 1.0);
            set(x, waveH + y, static_cast<uint8_t>(255 * std::pow(v, 1.5)), static_cast<uint8_t>(200 * v * v),
                static_cast<uint8_t>(255 * std::sqrt(v) * (1 - v)));
        }
    }
    // 100 Hz, 1 kHz and 10 kHz lines.
    for (double hz : {100.0, 1000.0, 10000.0}) {
        // The inverse of the row-to-frequency formula above; 1 kHz falls on row 324. Drawn after
        // the spectrogram, which would otherwise cover the dots.
        const int y = waveH + static_cast<int>(specH * (1.0 - std::log(hz / lowHz) / std::log(highHz / lowHz)));
        for (int x = 0; x < width; x += 4) set(x, y, 200, 200, 200);
    }
    if (!stbi_write_png(file.c_str(), width, height, 3, px.data(), width * 3)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace synth
