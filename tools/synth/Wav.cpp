/*
 * Turns 16-bit samples into the bytes of a WAV file in memory and puts a block of bytes on disk.
 * The encoder sizes its buffer first and then fills it front to back through a small cursor, so
 * the order of its writes is the file layout. Saving knows nothing of the format: it fills a
 * sibling file and renames it over the target.
 */
#include "Wav.h"

#include <fstream>

namespace synth {
namespace {
// Little-endian fields into a buffer of known size.
struct Writer {
    std::vector<uint8_t>& out;
    size_t at = 0;
    // Masks and shifts fix the byte order whatever the host's own: 0x1234 is stored as 34 12.
    void U16(uint32_t v) {
        out[at++] = static_cast<uint8_t>(v & 0xFF);
        out[at++] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Tag(const char* tag) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(tag[i]);
    }
};
}  // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
    Writer w{out};
    w.Tag("RIFF");
    // Counts what follows this field, the file less its first 8 bytes: 1000 samples give 2000 data
    // bytes, 2036 here and 2044 in all.
    w.U32(36 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(16);
    w.U16(1);  // PCM
    w.U16(1);  // mono
    w.U32(static_cast<uint32_t>(sampleRate));
    w.U32(static_cast<uint32_t>(sampleRate) * 2);  // bytes per second
    w.U16(2);                                      // bytes per frame
    w.U16(16);                                     // bits per sample
    w.Tag("data");
    w.U32(dataBytes);
    for (int16_t s : samples) w.U16(static_cast<uint16_t>(s));
    return out;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string& error) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a failed write shows in the stream's state tested
        // next.
        out.flush();
        if (!out) {
            error = "cannot write " + tmp.string();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        // Build the message before the cleanup, which reuses ec and would overwrite the rename's
        // error.
        error = "cannot rename " + tmp.string() + " to " + file.string() + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace synth
