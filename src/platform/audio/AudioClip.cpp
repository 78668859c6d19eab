/*
 * Turns a WAV file into 16-bit samples in memory. LoadWav checks that the file exists and is not
 * too large, reads it whole and hands the bytes to ParseWav, which walks the chunks, validates the
 * format and only then builds the clip. A failure travels up as nullptr with a message in `error`,
 * and the loader registered at the end passes both on to the resource system.
 */
#include "platform/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <optional>

#include "platform/scene/Resources.h"

namespace platform {
namespace {

// Builds the value byte by byte, low byte first, so neither alignment nor the host's byte order
// matters: 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; as a plain int, a top byte of 128 or more would run into
// the sign bit.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The id ends up in error messages, so unprintable bytes become '?'. This cannot create a false
// match, since neither "fmt " nor "data" contains one.
std::string FourCc(const uint8_t* p) {
    std::string s(reinterpret_cast<const char*>(p), 4);
    for (char& c : s)
        if (c < 32 || c > 126) c = '?';
    return s;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<AudioClip> ParseWav(std::span<const uint8_t> bytes, const std::string& where, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = where + ": " + what;
        return nullptr;
    };
    // The size test comes first so that the comparisons stay inside the buffer. The length stored
    // at offset 4 is not used; chunk bounds come from the real byte count.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file (no RIFF/WAVE header)");

    struct Fmt {
        uint16_t format, channels, blockAlign, bits;
        uint32_t rate;
    };
    // The format is judged only after the walk, so the two chunks may come in either order. If one
    // is repeated, the last wins.
    std::optional<Fmt> fmt;
    std::span<const uint8_t> data;
    bool haveData = false;

    // Chunks follow the 12-byte header; each has an 8-byte header and is padded to an even size.
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* h = bytes.data() + pos;
        const std::string id = FourCc(h);
        const uint32_t size = U32(h + 4);
        const size_t body = pos + 8;
        // Subtracting cannot wrap, because the loop condition guarantees body <= bytes.size();
        // adding a huge chunk size to body could, where size_t is 32 bits.
        if (size > bytes.size() - body)
            return fail("the '" + id + "' chunk says " + std::to_string(size) + " bytes but only " +
                        std::to_string(bytes.size() - body) + " are left (the file is cut short)");
        if (id == "fmt ") {
            if (size < 16) return fail("the 'fmt ' chunk is too small (" + std::to_string(size) + " bytes)");
            const uint8_t* f = bytes.data() + body;
            // The values follow the member order of Fmt, not the file: the rate sits at offset 4
            // but comes last.
            Fmt v{U16(f), U16(f + 2), U16(f + 12), U16(f + 14), U32(f + 4)};
            if (v.format == kFormatExtensible) {
                // The sub-format GUID starts with the plain format code.
                if (size < 40) return fail("the extensible 'fmt ' chunk is too small");
                // Replacing the code lets the PCM test below treat plain and extensible files
                // alike.
                v.format = U16(f + 24);
            }
            fmt = v;
        } else if (id == "data") {
            data = bytes.subspan(body, size);
            haveData = true;
        }
        // A 5-byte chunk at position 12 has its body at 20 and the next header at 26, after one
        // pad byte. If the final pad byte is absent, pos passes the end and the loop simply stops.
        pos = body + size + (size & 1u);
    }

    if (!fmt) return fail("no 'fmt ' chunk");
    if (fmt->format != kFormatPcm)
        return fail("sample format " + std::to_string(fmt->format) + " is not PCM; save the sound as 16-bit PCM");
    if (fmt->bits != 16)
        return fail(std::to_string(fmt->bits) + "-bit samples; save the sound as 16-bit PCM");
    if (fmt->channels != 1 && fmt->channels != 2)
        return fail(std::to_string(fmt->channels) + " channels; only mono and stereo sounds are played");
    if (fmt->rate < 1000 || fmt->rate > 192000)
        return fail("sample rate " + std::to_string(fmt->rate) + " Hz is outside 1000 to 192000 Hz");
    // Mono needs 2 and stereo 4 bytes per frame. This also rules out zero before the remainder is
    // taken below.
    if (fmt->blockAlign != fmt->channels * 2)
        return fail("block size " + std::to_string(fmt->blockAlign) + " does not match " + std::to_string(fmt->channels) +
                    " channel(s) of 16-bit samples");
    if (!haveData) return fail("no 'data' chunk");
    if (data.empty()) return fail("the 'data' chunk holds no samples");
    // 10 bytes of stereo would leave half a frame and are refused, so frames() always divides
    // evenly for a parsed clip.
    if (data.size() % fmt->blockAlign != 0)
        return fail("the 'data' chunk ends in the middle of a sample frame (" + std::to_string(data.size()) + " bytes)");

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = static_cast<int>(fmt->rate);
    clip->channels = fmt->channels;
    clip->samples.resize(data.size() / 2);
    // The cast restores the sign: bytes 0xFF 0xFF read as 65535 and become -1.
    for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = static_cast<int16_t>(U16(data.data() + 2 * i));
    return clip;
}

std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, const std::string& name, std::string& error) {
    const std::string where = "sound '" + name + "' (" + file.string() + ")";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = where + ": no such file";
        return nullptr;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = where + ": cannot read its size: " + ec.message();
        return nullptr;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxWavFileBytes) {
        error = where + ": " + std::to_string(size) + " bytes is too large for a sound effect";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A file that shrank after its size was taken gives a short read and fails here. An empty file
    // gets through and is refused by ParseWav for its missing header.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = where + ": cannot be read";
        return nullptr;
    }
    auto clip = ParseWav(bytes, where, error);
    if (clip) clip->name = name;
    return clip;
}

// The resource path becomes the clip's name, which the audio service uses in its warnings and
// history.
AXE_RESOURCE_LOADER(audioclip, "audioclip", ".wav",
                    [](const std::string& path, const std::filesystem::path& file, std::string& error) -> std::shared_ptr<void> {
                        return LoadWav(file, path, error);
                    });

}  // namespace platform
