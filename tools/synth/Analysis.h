// Looking at a sound without hearing it: levels, length, brightness, and a picture of the waveform
// over a spectrogram.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

struct Levels {
    double seconds = 0;
    double peakDbfs = -200;     // largest sample
    double rmsDbfs = -200;      // over the whole sound
    double loudestDbfs = -200;  // RMS of the loudest 20 ms
    double centroidHz = 0;      // where the sound's energy sits in frequency
    double tailDbfs = -200;     // RMS of the last 10 ms
    int firstSample = 0, lastSample = 0;
    int clipped = 0;            // samples at full scale
};

Levels Measure(const std::vector<int16_t>& samples, int sampleRate);

// A PNG: the waveform (min/max per column) above a spectrogram on a log-frequency scale (50 Hz to
// 16 kHz, -90 to 0 dB). False with a message in `error` on failure.
bool PlotPng(const std::vector<int16_t>& samples, int sampleRate, const std::string& file, std::string& error);

}  // namespace synth
