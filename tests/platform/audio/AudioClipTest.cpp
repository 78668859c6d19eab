/*
 * Tests WAV decoding in memory and the loading of sounds through Resources. WavBuilder turns a few
 * settings into the bytes of a file, Parse hands them to ParseWav, and the tests look at the clip
 * or at the error text. A default builder gives a valid file, so a test changes just the settings
 * it is about. The fixture at the end writes such bytes into a temporary resource root, which has
 * to be set before a load and put back afterwards because Resources keeps it in static state.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"

using namespace platform;

namespace {

// A WAV file image assembled chunk by chunk, so each test can break exactly one thing.
struct WavBuilder {
    uint16_t format = 1, channels = 1, bits = 16;
    uint32_t rate = 22050;
    // A negative value means the block size is worked out from channels and bits; zero or more is
    // written as it stands.
    int blockAlignOverride = -1;
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 5};
    bool withFmt = true, withData = true, extensible = false;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraBeforeData;
    int dataSizeDelta = 0;  // lies about the data chunk's size
    int dropTail = 0;       // cuts bytes off the end of the file

    // Low byte first, as WAV wants it: 22050 is 0x5622 and becomes 0x22, 0x56.
    static void Put16(std::vector<uint8_t>& o, uint32_t v) {
        o.push_back(static_cast<uint8_t>(v & 0xFF));
        o.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void Put32(std::vector<uint8_t>& o, uint32_t v) {
        Put16(o, v & 0xFFFF);
        Put16(o, v >> 16);
    }
    // The size field gets the body length plus sizeDelta, while the body itself is written whole.
    // An odd body is followed by a zero byte that the size does not count: 3 bytes of body give a
    // size of 3 and take up 12 bytes with the header.
    static void Chunk(std::vector<uint8_t>& o, const std::string& id, const std::vector<uint8_t>& body, int sizeDelta = 0) {
        o.insert(o.end(), id.begin(), id.end());
        Put32(o, static_cast<uint32_t>(static_cast<int>(body.size()) + sizeDelta));
        o.insert(o.end(), body.begin(), body.end());
        if (body.size() & 1) o.push_back(0);
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> o = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        if (withFmt) {
            std::vector<uint8_t> f;
            // With an extensible header the real format code moves to the sub-format further down,
            // so a reader has to look there to tell PCM from float.
            Put16(f, extensible ? 0xFFFE : format);
            Put16(f, channels);
            Put32(f, rate);
            // Bytes in one sample frame: 1 * 16 / 8 = 2 for the default, 4 for 16-bit stereo.
            const uint16_t align = blockAlignOverride >= 0 ? static_cast<uint16_t>(blockAlignOverride)
                                                           : static_cast<uint16_t>(channels * bits / 8);
            Put32(f, rate * align);
            Put16(f, align);
            Put16(f, bits);
            if (extensible) {
                // Counts the bytes of the extension after this field: 2 for the bits, 4 for the
                // speaker mask and 16 for the GUID.
                Put16(f, 22);
                Put16(f, bits);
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
            // The cast keeps the two's complement bits, so -1000 becomes 0xFC18 and is stored as
            // 0x18, 0xFC.
            for (int16_t s : samples) Put16(d, static_cast<uint16_t>(s));
            Chunk(o, "data", d, dataSizeDelta);
        }
        // The RIFF size leaves out the first 8 bytes: the default file has 56 bytes and records
        // 48. It is taken before the tail is cut, so a shortened file still claims its full
        // length.
        const uint32_t riff = static_cast<uint32_t>(o.size() - 8);
        std::memcpy(o.data() + 4, &riff, 4);
        // dropTail must not exceed the file size, or the unsigned subtraction wraps around.
        o.resize(o.size() - static_cast<size_t>(dropTail));
        return o;
    }
};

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
    w.samples = {1, -1, 2, -2};
    std::string error;
    auto clip = Parse(w, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 2);
    // Four samples in two channels make two frames; samples keeps both channels interleaved.
    EXPECT_EQ(clip->frames(), 2u);
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, -1, 2, -2}));
}

TEST(WavParsing, AcceptsExtensiblePcmAndSkipsOtherChunksWithOddPadding) {
    WavBuilder w;
    w.extensible = true;
    // The "LIST" body has 3 bytes, so a padding byte follows it. A reader that forgets the padding
    // would look for "fact" one byte too early and lose its place in the file.
    w.extraBeforeData = {{"LIST", {'a', 'b', 'c'}}, {"fact", {1, 0, 0, 0}}};
    std::string error;
    auto clip = Parse(w, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples.size(), 6u);
    EXPECT_EQ(clip->samples[1], 1000);
}

TEST(WavParsing, MalformedFilesAreErrorsThatSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(WavBuilder&)> breakIt;
        const char* message;
    };
    // Sizes in the last cases: the default data is 12 bytes, so a delta of 100 claims 112, and
    // cutting 5 bytes leaves 7 of the 12. Three samples are 6 bytes, one and a half stereo frames
    // of 4.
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
        // A new builder for each case keeps one defect from carrying over into the next.
        WavBuilder w;
        c.breakIt(w);
        std::string error;
        EXPECT_FALSE(Parse(w, error)) << c.what;
        EXPECT_NE(error.find("sound.wav: "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(WavParsing, BytesThatAreNoWavAtAllAreRefused) {
    // The first two inputs are shorter than the 12-byte file header, so reading it unchecked would
    // run past their end. The third is RIFF with another form type, and the last does not begin
    // with RIFF.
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
    // The claimed size is 0xFFFFFFF8 and the chunk's body starts at 20. In 32 bits the sum wraps
    // to 12, the start of this same chunk, so a reader without the check would come back to it
    // forever.
    std::vector<uint8_t> big = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k', 0xF8, 0xFF, 0xFF, 0xFF};
    // Skips the 12-byte file header of the valid image, so its intact chunks follow the oversized
    // one.
    big.insert(big.end(), bytes.begin() + 12, bytes.end());
    std::string error;
    EXPECT_FALSE(ParseWav(big, "big.wav", error));
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;
}

class AudioClipResources : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's files.
        root_ = std::filesystem::temp_directory_path() /
                ("axe_clips_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "Sounds");
        Resources::SetRoot(root_);
    }
    void TearDown() override {
        // Later tests in the same process need the real resources again.
        Resources::SetRoot(AXE_RESOURCE_DIR);
        std::filesystem::remove_all(root_);
    }
    // The folder in rel must already exist, and SetUp makes just "Sounds". The stream closes on
    // return, so the bytes are on file before a test loads them.
    void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
        std::ofstream f(root_ / rel, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path root_;
};

TEST_F(AudioClipResources, SoundsLoadByResourcePathAndAreCached) {
    Write("Sounds/ok.wav", WavBuilder{}.Bytes());
    auto clip = Resources::Load<AudioClip>("Sounds/ok");
    ASSERT_TRUE(clip) << Resources::LastError();
    EXPECT_EQ(clip->name, "Sounds/ok");
    EXPECT_EQ(clip->samples.size(), 6u);
    // Compares the handles, not the contents: a second decoding with equal samples would fail
    // here.
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/ok"), clip);
}

TEST_F(AudioClipResources, ABrokenOrMissingSoundIsALoggedLoadErrorNamingTheFile) {
    WavBuilder bad;
    bad.bits = 8;
    Write("Sounds/bad.wav", bad.Bytes());
    // Has to exist before the load, since it is there to catch what the load logs.
    LogCapture log;
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/bad"));
    EXPECT_NE(Resources::LastError().find("bad.wav"), std::string::npos) << Resources::LastError();
    EXPECT_NE(Resources::LastError().find("16-bit PCM"), std::string::npos) << Resources::LastError();
    EXPECT_TRUE(log.Contains("bad.wav"));

    // The error text must now describe this load and no longer the broken file before it.
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/nothing"));
    EXPECT_NE(Resources::LastError().find("no such file"), std::string::npos) << Resources::LastError();

    // A path that climbs out of the root gives no clip.
    EXPECT_FALSE(Resources::Load<AudioClip>("../outside"));
}
