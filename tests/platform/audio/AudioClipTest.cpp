/*
 * Checks the WAV reader against file images built in memory, first plain 16-bit PCM and then IMA
 * ADPCM, and at the end the loading of sounds through Resources. WavBuilder and AdpcmWav start
 * from a valid file; a test changes a field or two, calls Bytes and hands the result to ParseWav,
 * expecting either exact contents or an error naming the file and the problem. AdpcmWav borrows
 * WavBuilder's byte and chunk writers and carries its own encoder, so decoded sound can be
 * compared with the original. The resource tests write such images to a temporary root, which the
 * fixture sets up and takes down.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"

using namespace platform;

namespace {

// A WAV file image assembled chunk by chunk, so each test can break exactly one thing.
struct WavBuilder {
    // The defaults describe a valid mono file: format 1 is plain PCM.
    uint16_t format = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    // A negative value means the block size is worked out from the channels and bits; 0 or more is
    // written as it is.
    int blockAlignOverride = -1;
    // Both ends of the 16-bit range are included, so a sign or clipping error in the reader shows.
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 5};
    bool withFmt = true, withData = true, extensible = false;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraBeforeData;
    int dataSizeDelta = 0;  // lies about the data chunk's size
    int dropTail = 0;       // cuts bytes off the end of the file

    // Low byte first, as WAV wants it. Bits above the sixteenth are dropped, so negative samples
    // are cast to 16 bits by the caller: -1000 becomes 0xFC18 and is written as 18 FC.
    static void Put16(std::vector<uint8_t>& o, uint32_t v) {
        o.push_back(static_cast<uint8_t>(v & 0xFF));
        o.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void Put32(std::vector<uint8_t>& o, uint32_t v) {
        Put16(o, v & 0xFFFF);
        Put16(o, v >> 16);
    }
    // The delta changes only the size that is declared, never the bytes that follow. A body of odd
    // length gets a zero byte after it that the size does not count: 3 bytes are declared as 3 but
    // take up 4.
    static void Chunk(std::vector<uint8_t>& o, const std::string& id, const std::vector<uint8_t>& body, int sizeDelta = 0) {
        o.insert(o.end(), id.begin(), id.end());
        Put32(o, static_cast<uint32_t>(static_cast<int>(body.size()) + sizeDelta));
        o.insert(o.end(), body.begin(), body.end());
        if (body.size() & 1) o.push_back(0);
    }

    // Writes the header, then the format, the extra chunks and the data. The RIFF size is filled
    // in once the length is known, and the tail is cut last, so a shortened file still declares
    // its full length.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> o = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        if (withFmt) {
            std::vector<uint8_t> f;
            // An extensible header has its own code here and moves the real format into the
            // sub-format further down.
            Put16(f, extensible ? 0xFFFE : format);
            Put16(f, channels);
            Put32(f, rate);
            // For 16-bit stereo this is 2 * 16 / 8 = 4 bytes a frame. The byte rate below follows
            // the override too, so the two fields agree with each other.
            const uint16_t align = blockAlignOverride >= 0 ? static_cast<uint16_t>(blockAlignOverride)
                                                           : static_cast<uint16_t>(channels * bits / 8);
            Put32(f, rate * align);
            Put16(f, align);
            Put16(f, bits);
            if (extensible) {
                // The extension is 22 bytes: 2 for the valid bits, 4 for the speaker mask and 16
                // for the sub-format GUID.
                Put16(f, 22);
                Put16(f, bits);
                // Speaker mask: 3 is front left and front right, 4 is front centre.
                Put32(f, channels == 2 ? 3 : 4);
                Put16(f, format);  // the sub-format GUID begins with the plain code
                const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
                f.insert(f.end(), rest, rest + 14);
            }
            Chunk(o, "fmt ", f);
        }
        for (auto& [id, body] : extraBeforeData) Chunk(o, id, body);
        if (withData) {
            std::vector<uint8_t> d;
            for (int16_t s : samples) Put16(d, static_cast<uint16_t>(s));
            Chunk(o, "data", d, dataSizeDelta);
        }
        // The RIFF size leaves out the 8 bytes of the tag and of the size field itself. The copy
        // below uses the host's byte order, which has to be little-endian to match the format.
        const uint32_t riff = static_cast<uint32_t>(o.size() - 8);
        std::memcpy(o.data() + 4, &riff, 4);
        o.resize(o.size() - static_cast<size_t>(dropTail));
        return o;
    }
};

// The file name given here is the one the error checks look for in the messages.
std::shared_ptr<AudioClip> Parse(const WavBuilder& w, std::string& error) {
    auto bytes = w.Bytes();
    return ParseWav(bytes, "sound.wav", error);
}

}  // namespace

TEST(WavParsing, ReadsMonoSamplesExactlyIncludingTheExtremes) {
    std::string error;
    auto clip = Parse(WavBuilder{}, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{0, 1000, -1000, 32767, -32768, 5}));
    EXPECT_EQ(clip->frames(), 6u);
    EXPECT_DOUBLE_EQ(clip->length(), 6.0 / 22050);
}

TEST(WavParsing, StereoCountsFramesNotSamples) {
    WavBuilder w;
    w.channels = 2;
    w.rate = 44100;
    // Four interleaved samples are two frames, left then right in each.
    w.samples = {1, -1, 2, -2};
    std::string error;
    auto clip = Parse(w, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frames(), 2u);
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, -1, 2, -2}));
}

TEST(WavParsing, AcceptsExtensiblePcmAndSkipsOtherChunksWithOddPadding) {
    WavBuilder w;
    w.extensible = true;
    // The 3-byte LIST body brings a padding byte with it. A reader that does not step over it
    // would look for the next chunk one byte too early and never find the data.
    w.extraBeforeData = {{"LIST", {'a', 'b', 'c'}}, {"fact", {1, 0, 0, 0}}};
    std::string error;
    auto clip = Parse(w, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples.size(), 6u);
    // A value from inside the sound shows that reading began at the right byte, which the count
    // alone would not.
    EXPECT_EQ(clip->samples[1], 1000);
}

TEST(WavParsing, MalformedFilesAreErrorsThatSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(WavBuilder&)> breakIt;
        const char* message;
    };
    // Some numbers behind the rows: the default data is 12 bytes, declared as 112 with the delta
    // of 100 and left with 7 when 5 are dropped. A mono 16-bit file needs a block size of 2, so 3
    // is wrong. Three samples in stereo are 6 bytes, one whole frame of 4 and a half one.
    const std::vector<Case> cases = {
        {"8-bit samples", [](WavBuilder& w) { w.bits = 8; }, "8-bit samples"},
        {"24-bit samples", [](WavBuilder& w) { w.bits = 24; }, "24-bit samples"},
        {"float samples", [](WavBuilder& w) { w.format = 3; w.bits = 32; }, "is not PCM"},
        {"float in an extensible header", [](WavBuilder& w) { w.extensible = true; w.format = 3; }, "is not PCM"},
        {"three channels", [](WavBuilder& w) { w.channels = 3; }, "3 channels"},
        {"no channels", [](WavBuilder& w) { w.channels = 0; }, "0 channels"},
        {"rate of zero", [](WavBuilder& w) { w.rate = 0; }, "sample rate 0 Hz"},
        {"wrong block size", [](WavBuilder& w) { w.blockAlignOverride = 3; }, "block size 3"},
        {"no fmt chunk", [](WavBuilder& w) { w.withFmt = false; }, "no 'fmt ' chunk"},
        {"no data chunk", [](WavBuilder& w) { w.withData = false; }, "no 'data' chunk"},
        {"empty data", [](WavBuilder& w) { w.samples.clear(); }, "holds no samples"},
        {"data cut short", [](WavBuilder& w) { w.dataSizeDelta = 100; }, "cut short"},
        {"file cut in the data", [](WavBuilder& w) { w.dropTail = 5; }, "cut short"},
        {"half a stereo frame", [](WavBuilder& w) { w.channels = 2; w.samples = {1, 2, 3}; }, "middle of a sample frame"},
    };
    for (const Case& c : cases) {
        // A fresh valid file for each row, so the change made by the row is the only reason to
        // refuse it.
        WavBuilder w;
        c.breakIt(w);
        std::string error;
        EXPECT_FALSE(Parse(w, error)) << c.what;
        EXPECT_NE(error.find("sound.wav: "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(WavParsing, BytesThatAreNoWavAtAllAreRefused) {
    // The third input is exactly a 12-byte RIFF header of another kind, and the fourth is longer
    // than such a header, so these two must be refused for their tags and not for their length.
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'R', 'I', 'F', 'F'},
        {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '},
        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0, 0},
    };
    for (const auto& bytes : inputs) {
        std::string error;
        EXPECT_FALSE(ParseWav(bytes, "x.wav", error));
        EXPECT_NE(error.find("not a WAV file"), std::string::npos) << error;
    }
}

TEST(WavParsing, ChunkSizesNearTheLimitDoNotWrapAround) {
    // A chunk that claims four gigabytes must be caught, not overflow the position arithmetic.
    WavBuilder w;
    auto bytes = w.Bytes();
    // The junk chunk declares 0xFFFFFFF8 bytes. Its body starts at 20, and 20 + 0xFFFFFFF8 in 32
    // bits wraps to 12, the start of the same chunk, so a reader with such arithmetic could go
    // round forever.
    std::vector<uint8_t> big = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k', 0xF8, 0xFF, 0xFF, 0xFF};
    // The good file's chunks follow without their 12-byte header, so the declared junk size is
    // what has to be caught.
    big.insert(big.end(), bytes.begin() + 12, bytes.end());
    std::string error;
    EXPECT_FALSE(ParseWav(big, "big.wav", error));
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;
}

namespace {

// A small IMA ADPCM encoder, the same arithmetic as the one that writes the browser build's sounds,
// and a WAV image around its blocks that each case may break in one place.
struct AdpcmWav {
    uint16_t channels = 1, bits = 4;
    uint32_t rate = 22050;
    uint16_t blockAlign = 64;  // per block: 4 header bytes a channel, then groups of 4 bytes a channel
    // A negative value writes the count that fits the block; another value contradicts it on
    // purpose.
    int samplesPerBlockOverride = -1;
    bool withSamplesPerBlock = true;
    // Without a value no 'fact' chunk is written, and the length has to come from the blocks
    // alone.
    std::optional<uint32_t> fact;
    std::vector<uint8_t> data;

    // Two codes to a byte, shared among the channels, plus the one sample in the header. 64 bytes
    // give (64 - 4) * 2 + 1 = 121 in mono and (64 - 8) * 2 / 2 + 1 = 57 in stereo. The channel
    // count must not be 0.
    int SamplesPerBlock() const { return (blockAlign - 4 * channels) * 2 / channels + 1; }

    // Codes interleaved frames; the last block holds only the groups it needs, padded with its last
    // sample, and the 'fact' chunk gives the exact count.
    void Encode(const std::vector<int16_t>& interleaved) {
        static constexpr int kSteps[89] = {
            7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
            31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
            130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
            544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
            2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
            9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
        // Indexed by the code without its sign: small differences shrink the step by one place in
        // the table, large ones raise it by up to eight.
        static constexpr int kShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
        const size_t frames = interleaved.size() / channels;
        const size_t perBlock = static_cast<size_t>(SamplesPerBlock());
        // The step index runs on from block to block, one for each channel, and every block header
        // records its current value. The predictor does not: it starts afresh from an exact
        // sample.
        std::vector<int> index(channels, 0);
        data.clear();
        for (size_t start = 0; start < frames; start += perBlock) {
            const size_t n = std::min(perBlock, frames - start);
            // Rounds the frames after the header's one up to whole groups of 8: 17 frames need 2
            // groups, 5 need 1, and a single frame needs none.
            const size_t groups = (n - 1 + 7) / 8;
            std::vector<std::vector<uint8_t>> codes(channels);
            for (int c = 0; c < channels; ++c) {
                const int16_t first = interleaved[start * channels + c];
                // The 4-byte header of a channel: the first sample, the step index and a zero.
                WavBuilder::Put16(data, static_cast<uint16_t>(first));
                data.push_back(static_cast<uint8_t>(index[c]));
                data.push_back(0);
                int predictor = first;
                // Starts at 1 because sample 0 is in the header, and runs to the end of the last
                // group even when the real frames stop earlier.
                for (size_t i = 1; i <= groups * 8; ++i) {
                    // Past the last real frame the same frame is coded again, which is the
                    // padding.
                    const size_t f = std::min(start + i, start + n - 1);
                    const int step = kSteps[index[c]];
                    int diff = interleaved[f * channels + c] - predictor;
                    uint8_t code = 0;
                    // Bit 3 holds the sign; the three lower bits measure the size of the
                    // difference.
                    if (diff < 0) code = 8, diff = -diff;
                    // An eighth of the step is added whatever the code, just as the decoder does.
                    // With step 16 and a difference of 21: 2 to begin with, bit 4 adds 16 and
                    // leaves 5, 8 does not fit, bit 1 adds 4. The code is 5 and the change 22.
                    int delta = step >> 3;
                    if (diff >= step) code |= 4, diff -= step, delta += step;
                    if (diff >= step >> 1) code |= 2, diff -= step >> 1, delta += step >> 1;
                    if (diff >= step >> 2) code |= 1, delta += step >> 2;
                    // Follows the value the decoder will rebuild, not the original sample, so each
                    // difference also corrects the error left by the one before.
                    predictor = std::clamp(predictor + ((code & 8) ? -delta : delta), -32768, 32767);
                    // Keeps the index inside the 89 entries of the step table.
                    index[c] = std::clamp(index[c] + kShift[code & 7], 0, 88);
                    codes[c].push_back(code);
                }
            }
            // The channels take turns with 4 bytes, that is 8 codes, each. Within a byte the
            // earlier code goes into the low nibble.
            for (size_t g = 0; g < groups; ++g)
                for (int c = 0; c < channels; ++c)
                    for (size_t k = 0; k < 8; k += 2)
                        data.push_back(static_cast<uint8_t>(codes[c][g * 8 + k] | (codes[c][g * 8 + k + 1] << 4)));
        }
        // The blocks cannot tell padding from sound. A last block of 5 frames decodes to 9, and
        // only this count lets the reader drop the other 4.
        fact = static_cast<uint32_t>(frames);
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> o = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        std::vector<uint8_t> f;
        // 0x0011 is the WAV format code of IMA ADPCM.
        WavBuilder::Put16(f, 0x0011);
        WavBuilder::Put16(f, channels);
        WavBuilder::Put32(f, rate);
        // Average bytes a second, multiplied before dividing to lose less: 22050 * 64 / 121 gives
        // 11662.
        WavBuilder::Put32(f, rate * blockAlign / static_cast<uint32_t>(SamplesPerBlock()));
        WavBuilder::Put16(f, blockAlign);
        WavBuilder::Put16(f, bits);
        if (withSamplesPerBlock) {
            // The extension is 2 bytes long and holds just the samples per block.
            WavBuilder::Put16(f, 2);
            WavBuilder::Put16(f, static_cast<uint32_t>(samplesPerBlockOverride >= 0 ? samplesPerBlockOverride
                                                                                   : SamplesPerBlock()));
        }
        WavBuilder::Chunk(o, "fmt ", f);
        if (fact) {
            std::vector<uint8_t> b;
            WavBuilder::Put32(b, *fact);
            WavBuilder::Chunk(o, "fact", b);
        }
        WavBuilder::Chunk(o, "data", data);
        const uint32_t riff = static_cast<uint32_t>(o.size() - 8);
        std::memcpy(o.data() + 4, &riff, 4);
        return o;
    }
};

// Interleaved frames of a sine per channel (440 Hz on the left, 1250 Hz on the right).
std::vector<int16_t> Tone(size_t frames, int channels, double amplitude = 12000) {
    std::vector<int16_t> v;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * (c ? 1250 : 440) * i / 22050.0))));
    return v;
}

}  // namespace

TEST(AdpcmWav, DecodesCodesLowNibbleFirstFromTheBlockHeader) {
    // Predictor 100, step index 0; the first byte's low nibble 7 adds 7/8 + 7/4 + 7/2 + 7 -> +11 and
    // moves the index to 8 (step 16); its high nibble 0 then adds 16/8 -> +2. The byte's other order
    // would give 100, 100, 111.
    AdpcmWav w;
    // An 8-byte block is the 4-byte header and one group, hence 1 + 8 = 9 samples. No 'fact' chunk
    // is written, so all 9 count.
    w.blockAlign = 8;
    w.data = {100, 0, 0, 0, 0x07, 0x00, 0x00, 0x00};
    std::string error;
    auto bytes = w.Bytes();
    auto clip = ParseWav(bytes, "tone.wav", error);
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(clip->samples.size(), 9u);
    EXPECT_EQ(clip->samples[0], 100);
    EXPECT_EQ(clip->samples[1], 111);
    EXPECT_EQ(clip->samples[2], 113);
}

TEST(AdpcmWav, ToneRoundTripsWithinASmallErrorForEveryBlockLayout) {
    struct Case {
        const char* what;
        uint16_t channels, blockAlign;
        size_t frames;
    };
    // Blocks of 64 bytes hold 121 mono frames (1 in the header and 15 groups of 8), 57 stereo frames.
    const std::vector<Case> cases = {
        {"one mono block of exactly the block size", 1, 64, 121},
        {"mono blocks and a short last block", 1, 64, 121 * 20 + 1 + 16},
        {"a last block of its header alone", 1, 64, 121 * 3 + 1},
        {"a last block padded past the real frames", 1, 64, 121 * 4 + 5},
        {"stereo blocks and a short last block", 2, 64, 57 * 30 + 9},
        {"large mono blocks", 1, 1024, 2041 * 2 + 100},
    };
    for (const Case& c : cases) {
        AdpcmWav w;
        w.channels = c.channels;
        w.blockAlign = c.blockAlign;
        const auto original = Tone(c.frames, c.channels);
        w.Encode(original);
        std::string error;
        auto bytes = w.Bytes();
        auto clip = ParseWav(bytes, "tone.wav", error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->channels, c.channels) << c.what;
        EXPECT_EQ(clip->sampleRate, 22050) << c.what;
        // The exact count, without the padding of the last block. It is an ASSERT because the
        // loops below index the clip by the original's length.
        ASSERT_EQ(clip->frames(), c.frames) << c.what;
        double signal = 0, noise = 0;
        int worst = 0;
        for (size_t i = 0; i < original.size(); ++i) {
            // The step adapts from its smallest size over the first few samples of the sound.
            if (i < 16u * c.channels) continue;
            const int e = std::abs(clip->samples[i] - original[i]);
            signal += double(original[i]) * original[i];
            noise += double(e) * e;
            worst = std::max(worst, e);
        }
        EXPECT_LT(worst, 12000 / 16) << c.what;  // a sixteenth of the amplitude
        // 30 dB means that the noise has less than a thousandth of the signal's power. The floor
        // of 1 avoids dividing by zero if the decoding is exact.
        EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 30.0) << c.what;
        // Each block starts from its header's exact sample.
        const size_t perBlock = static_cast<size_t>(w.SamplesPerBlock());
        for (size_t f = 0; f < c.frames; f += perBlock)
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_EQ(clip->samples[f * c.channels + ch], original[f * c.channels + ch]) << c.what << " frame " << f;
    }
}

TEST(AdpcmWav, DamagedFilesAreRefusedWithAnErrorThatSaysWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(AdpcmWav&)> breakIt;
        const char* message;
    };
    // The undamaged file is three full mono blocks, 192 bytes. A block's step index is its third
    // byte, so 64 + 2 lies in block 1, counted from 0. Cutting to 64 + 4 + 5 leaves one group of 4
    // bytes and a single stray byte. A block size of 66 has 62 bytes after the header, which is no
    // multiple of 4. Two rows also drop the 'fact' chunk, so that its count of frames plays no
    // part in the refusal.
    const std::vector<Case> cases = {
        {"step index 89", [](AdpcmWav& w) { w.data[2] = 89; }, "step index 89"},
        {"step index 255 in a later block", [](AdpcmWav& w) { w.data[64 + 2] = 255; }, "block 1 has step index 255"},
        {"a last block shorter than its header",
         [](AdpcmWav& w) { w.data.resize(64 * 2 + 3); w.fact.reset(); }, "shorter than its 4-byte header"},
        {"a stereo block shorter than its header",
         [](AdpcmWav& w) { w.channels = 2; w.data.assign(64 + 6, 0); w.fact.reset(); }, "shorter than its 8-byte header"},
        {"a last block cut in a group", [](AdpcmWav& w) { w.data.resize(64 + 4 + 5); }, "middle of a group"},
        {"fmt without the samples per block", [](AdpcmWav& w) { w.withSamplesPerBlock = false; }, "samples per block"},
        {"samples per block that do not fit the block", [](AdpcmWav& w) { w.samplesPerBlockOverride = 200; },
         "hold 121 samples, not 200"},
        {"3 bits a sample", [](AdpcmWav& w) { w.bits = 3; }, "3 bits a sample"},
        {"a block of its header alone", [](AdpcmWav& w) { w.blockAlign = 4; }, "block size 4"},
        {"a block size of no whole groups", [](AdpcmWav& w) { w.blockAlign = 66; }, "block size 66"},
        {"three channels", [](AdpcmWav& w) { w.channels = 3; }, "3 channels"},
        {"rate of zero", [](AdpcmWav& w) { w.rate = 0; }, "sample rate 0 Hz"},
        {"empty data", [](AdpcmWav& w) { w.data.clear(); }, "holds no samples"},
        {"a fact of no frames", [](AdpcmWav& w) { w.fact = 0; }, "holds no samples"},
    };
    for (const Case& c : cases) {
        AdpcmWav w;
        // Encoded before it is broken, since Encode writes the data and the frame count anew.
        // Bytes works out the header from the fields as the row leaves them.
        w.Encode(Tone(121 * 3, 1));
        c.breakIt(w);
        std::string error;
        auto bytes = w.Bytes();
        EXPECT_FALSE(ParseWav(bytes, "sound.wav", error)) << c.what;
        EXPECT_NE(error.find("sound.wav: "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// Points the process-wide resource root at a directory of the test's own and puts the usual one
// back afterwards, so that other tests find their resources.
class AudioClipResources : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // files.
        root_ = std::filesystem::temp_directory_path() /
                ("axe_clips_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Sounds");
        Resources::SetRoot(root_);
    }
    void TearDown() override {
        Resources::SetRoot(AXE_RESOURCE_DIR);
        std::filesystem::remove_all(root_);
    }
    // The folder must already exist, because the stream does not create it; SetUp makes only
    // Sounds. The file is flushed and closed on return, before a test loads it.
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
        std::ofstream f(root_ / rel, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path root_;
};

TEST_F(AudioClipResources, SoundsLoadByResourcePathAndAreCached) {
    Write("Sounds/ok.wav", WavBuilder{}.Bytes());
    // The path is relative to the root and leaves out the extension, and the clip keeps it as its
    // name.
    auto clip = Resources::Load<AudioClip>("Sounds/ok");
    ASSERT_TRUE(clip) << Resources::LastError();
    EXPECT_EQ(clip->name, "Sounds/ok");
    EXPECT_EQ(clip->samples.size(), 6u);
    // Compares the handles and not the samples: the second load must give the same object.
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/ok"), clip);
}

TEST_F(AudioClipResources, ABrokenOrMissingSoundIsALoggedLoadErrorNamingTheFile) {
    WavBuilder bad;
    bad.bits = 8;
    Write("Sounds/bad.wav", bad.Bytes());
    // Has to exist before the load whose message it is to catch.
    LogCapture log;
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/bad"));
    EXPECT_NE(Resources::LastError().find("bad.wav"), std::string::npos) << Resources::LastError();
    EXPECT_NE(Resources::LastError().find("16-bit PCM"), std::string::npos) << Resources::LastError();
    EXPECT_TRUE(log.Contains("bad.wav"));

    // A missing file replaces the earlier error with its own.
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/nothing"));
    EXPECT_NE(Resources::LastError().find("no such file"), std::string::npos) << Resources::LastError();

    EXPECT_FALSE(Resources::Load<AudioClip>("../outside"));
}
