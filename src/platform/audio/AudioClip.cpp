/*
 * Turns the bytes of a WAV file into an AudioClip of interleaved 16-bit samples. LoadWav checks
 * the file on disk, reads it whole into memory and hands it to ParseWav, which walks the chunks,
 * checks the format and then either copies PCM samples or has DecodeImaAdpcm expand compressed
 * blocks. Failures travel back as text: the decoder returns its complaint, ParseWav puts `where`
 * in front of it, and the caller gets nullptr. The loader registered at the end makes LoadWav the
 * way "audioclip" resources are read.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/scene/Resources.h"

namespace platform {
namespace {

// Builds the value from single bytes, low byte first, so neither the host's byte order nor the
// pointer's alignment matters. The caller must already know that both bytes exist.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The id also goes into error messages, so unprintable bytes from a damaged file become '?'. Ids
// made of printable characters, such as "fmt ", still compare equal.
std::string FourCc(const uint8_t* p) {
    std::string s(reinterpret_cast<const char*>(p), 4);
    for (char& c : s)
        if (c < 32 || c > 126) c = '?';
    return s;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatImaAdpcm = 0x0011;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// IMA ADPCM: each 4-bit code moves the prediction by a step from this table; the step index moves
// by kIndexShift[code & 7] and stays within 0..88.
constexpr int16_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// The decoding state of one channel. Each code builds on the result of the one before, so codes
// must be fed in file order, and a block header sets both fields afresh.
struct ImaChannel {
    int predictor = 0;
    int index = 0;
    int16_t Next(uint8_t code) {
        // Example: from predictor 0 and index 0 the step is 7. Code 7 gives 0 + 1 + 3 + 7 = 11, so
        // the predictor becomes 11 and the index 8, where the next step is 16. Code 15 has the
        // sign bit set as well and gives -11.
        const int step = kImaSteps[index];
        int diff = step >> 3;
        if (code & 1) diff += step >> 2;
        if (code & 2) diff += step >> 1;
        if (code & 4) diff += step;
        predictor += (code & 8) ? -diff : diff;
        // The sum is kept in an int and clamped, so a loud passage flattens at the limit instead
        // of wrapping round to the other sign in the cast.
        predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
        index += kIndexShift[code & 7];
        // Keeps the next table lookup inside the 89 entries.
        index = index < 0 ? 0 : (index > 88 ? 88 : index);
        return static_cast<int16_t>(predictor);
    }
};

// Decodes IMA ADPCM blocks of `blockAlign` bytes (the last one may be shorter) into interleaved
// samples. A block holds per channel a 4-byte header (the first sample as int16, the step index, a
// reserved byte), then groups of 4 bytes per channel in turn, 8 samples each, low nibble first.
// Returns an empty string or what is wrong.
std::string DecodeImaAdpcm(std::span<const uint8_t> data, int channels, size_t blockAlign, std::vector<int16_t>& out) {
    // Needs 1 or 2 channels, as `ch` below has two entries, and a blockAlign larger than the
    // header, as the reserve divides by it and subtracts the header from it. ParseWav checks both
    // before calling.
    const size_t header = 4u * static_cast<size_t>(channels);
    const size_t group = 4u * static_cast<size_t>(channels);
    out.clear();
    // Only an estimate: it allows for the header samples of one block, and the vector grows if
    // there are more.
    out.reserve(data.size() / blockAlign * (blockAlign - header) * 2 + 2 * static_cast<size_t>(channels));
    for (size_t start = 0, n = 0; start < data.size(); start += blockAlign, ++n) {
        const size_t len = std::min(blockAlign, data.size() - start);
        const uint8_t* b = data.data() + start;
        if (len < header)
            return "block " + std::to_string(n) + " is " + std::to_string(len) + " bytes, shorter than its " +
                   std::to_string(header) + "-byte header";
        if ((len - header) % group != 0)
            return "block " + std::to_string(n) + " ends in the middle of a group of samples (" + std::to_string(len) +
                   " bytes)";
        ImaChannel ch[2];
        for (int c = 0; c < channels; ++c) {
            const uint8_t* h = b + 4 * c;
            ch[c].predictor = static_cast<int16_t>(U16(h));
            // The index comes straight from the file and is used for a table lookup before Next
            // clamps it, so a bad one has to be refused here.
            if (h[2] > 88)
                return "block " + std::to_string(n) + " has step index " + std::to_string(h[2]) + " (at most 88)";
            ch[c].index = h[2];
        }
        // The header's predictor is itself the block's first frame, so it is written out before
        // any code is decoded.
        for (int c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(ch[c].predictor));
        // Despite its name this counts samples, not frames: it is where the block's decoded codes
        // begin in `out`.
        const size_t frame0 = out.size();
        const size_t groups = (len - header) / group;
        out.resize(frame0 + groups * 8 * static_cast<size_t>(channels));
        for (size_t g = 0; g < groups; ++g)
            for (int c = 0; c < channels; ++c) {
                // In stereo the 8-byte header is followed by 4 bytes of channel 0, 4 of channel 1,
                // and so on: group 1 of channel 1 starts at byte 8 + 8 + 4 = 20.
                const uint8_t* w = b + header + g * group + 4 * static_cast<size_t>(c);
                for (int k = 0; k < 8; ++k) {
                    const uint8_t code = (k & 1) ? (w[k / 2] >> 4) : (w[k / 2] & 0x0F);
                    // Spreads each channel's run of 8 over interleaved frames. In stereo, g = 1, k
                    // = 2, c = 1 lands at frame0 + (8 + 2) * 2 + 1 = frame0 + 21.
                    out[frame0 + (g * 8 + static_cast<size_t>(k)) * static_cast<size_t>(channels) +
                        static_cast<size_t>(c)] = ch[c].Next(code);
                }
            }
    }
    return {};
}

}  // namespace

std::shared_ptr<AudioClip> ParseWav(std::span<const uint8_t> bytes, const std::string& where, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = where + ": " + what;
        return nullptr;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file (no RIFF/WAVE header)");

    struct Fmt {
        uint16_t format, channels, blockAlign, bits;
        uint32_t rate;
        // The file's value is 16 bits unsigned, so -1 can only mean that the field was absent.
        int samplesPerBlock = -1;  // IMA ADPCM only: from the extra field after cbSize
    };
    std::optional<Fmt> fmt;
    std::span<const uint8_t> data;
    bool haveData = false;
    std::optional<uint32_t> factFrames;  // the 'fact' chunk: frames in a compressed file

    // Chunks follow the 12-byte header; each has an 8-byte header and is padded to an even size.
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* h = bytes.data() + pos;
        const std::string id = FourCc(h);
        const uint32_t size = U32(h + 4);
        const size_t body = pos + 8;
        // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap,
        // whereas body + size could where size_t has 32 bits. Passing this check lets the branches
        // below read anywhere within `size` bytes.
        if (size > bytes.size() - body)
            return fail("the '" + id + "' chunk says " + std::to_string(size) + " bytes but only " +
                        std::to_string(bytes.size() - body) + " are left (the file is cut short)");
        if (id == "fmt ") {
            if (size < 16) return fail("the 'fmt ' chunk is too small (" + std::to_string(size) + " bytes)");
            const uint8_t* f = bytes.data() + body;
            // The values follow the order of Fmt's members, not of the file: the rate lies at
            // offset 4 but is declared after the 16-bit fields.
            Fmt v{U16(f), U16(f + 2), U16(f + 12), U16(f + 14), U32(f + 4)};
            if (v.format == kFormatExtensible) {
                // The sub-format GUID starts with the plain format code.
                if (size < 40) return fail("the extensible 'fmt ' chunk is too small");
                v.format = U16(f + 24);
            }
            if (v.format == kFormatImaAdpcm && size >= 20 && U16(f + 16) >= 2) v.samplesPerBlock = U16(f + 18);
            fmt = v;
        } else if (id == "data") {
            data = bytes.subspan(body, size);
            haveData = true;
        } else if (id == "fact" && size >= 4) {
            factFrames = U32(bytes.data() + body);
        }
        // A chunk of 5 bytes moves on by 6. If the last chunk lacks its pad byte, pos ends one
        // past the data and the loop simply stops.
        pos = body + size + (size & 1u);
    }

    // Checked only after the walk, so the chunks may come in any order; of repeated ones the last
    // counts.
    if (!fmt) return fail("no 'fmt ' chunk");
    // This branch returns in every case, so the checks after it see only other formats.
    if (fmt->format == kFormatImaAdpcm) {
        if (fmt->channels != 1 && fmt->channels != 2)
            return fail(std::to_string(fmt->channels) + " channels; only mono and stereo sounds are played");
        if (fmt->rate < 1000 || fmt->rate > 192000)
            return fail("sample rate " + std::to_string(fmt->rate) + " Hz is outside 1000 to 192000 Hz");
        if (fmt->bits != 4) return fail("IMA ADPCM with " + std::to_string(fmt->bits) + " bits a sample (4 expected)");
        const size_t header = 4u * fmt->channels;
        if (fmt->blockAlign <= header || (fmt->blockAlign - header) % header != 0)
            return fail("IMA ADPCM block size " + std::to_string(fmt->blockAlign) + " does not hold whole groups of " +
                        std::to_string(fmt->channels) + " channel(s)");
        if (fmt->samplesPerBlock < 0) return fail("the IMA ADPCM 'fmt ' chunk lacks its samples per block");
        // Two codes a byte, shared among the channels, plus the header's sample: a mono block of
        // 256 bytes holds 252 * 2 / 1 + 1 = 505 frames, a stereo one 248 * 2 / 2 + 1 = 249.
        const size_t perBlock = (fmt->blockAlign - header) * 2 / fmt->channels + 1;
        if (static_cast<size_t>(fmt->samplesPerBlock) != perBlock)
            return fail("IMA ADPCM blocks of " + std::to_string(fmt->blockAlign) + " bytes hold " +
                        std::to_string(perBlock) + " samples, not " + std::to_string(fmt->samplesPerBlock));
        if (!haveData) return fail("no 'data' chunk");
        if (data.empty()) return fail("the 'data' chunk holds no samples");
        auto clip = std::make_shared<AudioClip>();
        clip->sampleRate = static_cast<int>(fmt->rate);
        clip->channels = fmt->channels;
        const std::string wrong = DecodeImaAdpcm(data, fmt->channels, fmt->blockAlign, clip->samples);
        if (!wrong.empty()) return fail("IMA ADPCM " + wrong);
        // The last block is padded to whole groups; the 'fact' chunk says how many frames are real.
        if (factFrames && *factFrames < clip->frames()) clip->samples.resize(size_t{*factFrames} * fmt->channels);
        // A 'fact' chunk that says 0 frames empties the clip, which is refused like an empty
        // 'data' chunk.
        if (clip->samples.empty()) return fail("the 'data' chunk holds no samples");
        return clip;
    }
    if (fmt->format != kFormatPcm)
        return fail("sample format " + std::to_string(fmt->format) + " is not PCM; save the sound as 16-bit PCM");
    if (fmt->bits != 16)
        return fail(std::to_string(fmt->bits) + "-bit samples; save the sound as 16-bit PCM");
    if (fmt->channels != 1 && fmt->channels != 2)
        return fail(std::to_string(fmt->channels) + " channels; only mono and stereo sounds are played");
    if (fmt->rate < 1000 || fmt->rate > 192000)
        return fail("sample rate " + std::to_string(fmt->rate) + " Hz is outside 1000 to 192000 Hz");
    if (fmt->blockAlign != fmt->channels * 2)
        return fail("block size " + std::to_string(fmt->blockAlign) + " does not match " + std::to_string(fmt->channels) +
                    " channel(s) of 16-bit samples");
    if (!haveData) return fail("no 'data' chunk");
    if (data.empty()) return fail("the 'data' chunk holds no samples");
    // blockAlign is 2 or 4 by now, so the division is defined and the samples divide evenly into
    // frames.
    if (data.size() % fmt->blockAlign != 0)
        return fail("the 'data' chunk ends in the middle of a sample frame (" + std::to_string(data.size()) + " bytes)");

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = static_cast<int>(fmt->rate);
    clip->channels = fmt->channels;
    clip->samples.resize(data.size() / 2);
    for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = static_cast<int16_t>(U16(data.data() + 2 * i));
    return clip;
}

std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, const std::string& name, std::string& error) {
    const std::string where = "sound '" + name + "' (" + file.string() + ")";
    std::error_code ec;
    // The error_code overload does not throw: a missing file, a folder and a failed lookup all end
    // up here.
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
    // A file that shrank since its size was taken reads short and fails here. An empty file passes
    // and is refused by ParseWav for its missing header.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = where + ": cannot be read";
        return nullptr;
    }
    auto clip = ParseWav(bytes, where, error);
    if (clip) clip->name = name;
    return clip;
}

// The resource path doubles as the clip's name. The shared_ptr<void> still destroys the object as
// an AudioClip, because the deleter travels with it.
AXE_RESOURCE_LOADER(audioclip, "audioclip", ".wav",
                    [](const std::string& path, const std::filesystem::path& file, std::string& error) -> std::shared_ptr<void> {
                        return LoadWav(file, path, error);
                    });

}  // namespace platform
