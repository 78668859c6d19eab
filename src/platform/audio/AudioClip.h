// A sound clip: 16-bit PCM samples in memory, mono or stereo, read from a WAV file.
//
// Resource kind "audioclip": the path "Sounds/tap" names data/Sounds/tap.wav. The file holds 16-bit
// PCM or IMA ADPCM (format 0x0011, 4 bits a sample, as the browser build ships its sounds), decoded
// to 16-bit PCM on loading. Any other file, or a damaged one, is a load error that names the file
// and what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct AudioClip {
    static constexpr const char* kResourceKind = "audioclip";

    std::string name;               // the resource path, or a name given by code
    int sampleRate = 44100;         // frames per second, 1000 to 192000
    int channels = 1;               // 1 (mono) or 2 (stereo, interleaved left/right)
    std::vector<int16_t> samples;   // frames() * channels values

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    // Seconds the clip lasts.
    double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// Largest WAV file read as a clip: sound effects are a few hundred kilobytes at most.
inline constexpr std::uintmax_t kMaxWavFileBytes = 64u << 20;

// Decodes a WAV file image. On failure returns nullptr and fills `error` with a message that starts
// with `where` (the file) and says what is wrong.
std::shared_ptr<AudioClip> ParseWav(std::span<const uint8_t> bytes, const std::string& where, std::string& error);
// Reads and decodes a WAV file; the clip is named `name`.
std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, const std::string& name, std::string& error);

}  // namespace platform
