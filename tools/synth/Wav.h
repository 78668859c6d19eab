// Writing the synthesiser's sounds as 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace synth {

// The bytes of a mono 16-bit PCM WAV file.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate);
// Writes them to `file` (through a temporary file that is renamed, so a failed run never leaves a
// torn sound behind). False with a message in `error` on failure.
bool WriteFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace synth
