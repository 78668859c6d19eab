// The sound effects in data/Sounds are made by axe_synth. These tests keep the two from drifting
// apart and check that every committed sound is one the game can play and that sounds right on the
// meters: its length, the peak its place in the mix gives it, no clipping, no DC, soft edges.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/json/Json.h"
#include "platform/scene/Resources.h"

using namespace platform;

namespace {

struct Expected {
    const char* name;
    double minSeconds, maxSeconds;
    double peakDbfs = -3.0;  // its place in the mix
};
// The game's sounds with the length and the peak each should have.
const Expected kSounds[] = {
    {"tap", 0.05, 0.15},    {"pick", 0.1, 0.3, -11},  {"tick", 0.05, 0.1},     {"bear", 0.8, 1.5},
    {"inTrap", 0.4, 1.0},   {"button", 0.08, 0.25},   {"pass", 0.8, 1.5},      {"handIn", 0.15, 0.4},
    {"lumber1", 0.2, 0.6},  {"lumber2", 0.2, 0.6},    {"lumber3", 0.2, 0.6},
};
// The music, which loops.
const Expected kMusic{"music", 10, 20, -12};

// Expects axe_synth in the same directory as the binary that AXE_BINARY_PATH names.
std::filesystem::path SynthBinary() { return std::filesystem::path(AXE_BINARY_PATH).parent_path() / "axe_synth"; }

// Returns the tool's exit code, or -1 if it did not exit normally, for instance when a signal
// ended it. `args` goes to the shell as it stands, so callers quote their own paths; the tool's
// output is discarded.
int RunSynth(const std::string& args) {
    const std::string cmd = "'" + SynthBinary().string() + "' " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Full scale, 1.0, gives 0 dB. The floor of 1e-12 turns digital silence into -240 dB instead of
// minus infinity.
double Dbfs(double linear) { return 20 * std::log10(std::max(linear, 1e-12)); }

class SynthTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing tool is reported
        // once, by name.
        ASSERT_TRUE(std::filesystem::exists(SynthBinary())) << SynthBinary() << " is missing: build the axe_synth target";
        Resources::SetRoot(AXE_RESOURCE_DIR);
    }
};

}  // namespace

TEST_F(SynthTest, TheCommittedSoundsAreWhatTheSynthesiserMakes) {
    const auto out = std::filesystem::temp_directory_path() / ("axe_synth_check_" + std::to_string(getpid()));
    std::filesystem::remove_all(out);
    ASSERT_EQ(RunSynth("--out '" + out.string() + "'"), 0);
    std::vector<Expected> all(std::begin(kSounds), std::end(kSounds));
    all.push_back(kMusic);
    for (const Expected& e : all) {
        std::string error;
        auto committed = LoadWav(std::filesystem::path(AXE_RESOURCE_DIR) / "Sounds" / (std::string(e.name) + ".wav"), e.name, error);
        ASSERT_TRUE(committed) << error;
        auto made = LoadWav(out / (std::string(e.name) + ".wav"), e.name, error);
        ASSERT_TRUE(made) << error;
        ASSERT_EQ(made->sampleRate, committed->sampleRate) << e.name;
        ASSERT_EQ(made->channels, committed->channels) << e.name;
        ASSERT_EQ(made->samples.size(), committed->samples.size())
            << e.name << " changed length: run axe_synth and commit data/Sounds";
        int worst = 0;
        for (size_t i = 0; i < made->samples.size(); ++i)
            worst = std::max(worst, std::abs(made->samples[i] - committed->samples[i]));
        // One step of rounding is allowed for a different maths library; anything more is a change.
        EXPECT_LE(worst, 1) << e.name << " differs from what axe_synth makes: run it and commit data/Sounds";
    }
    std::filesystem::remove_all(out);
}

TEST_F(SynthTest, EverySoundIsAPlayableClipOfTheRightLengthAndLevel) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        auto clip = Resources::Load<AudioClip>(std::string("Sounds/") + e.name);
        ASSERT_TRUE(clip) << Resources::LastError();
        EXPECT_EQ(clip->channels, 1);
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_GE(clip->length(), e.minSeconds);
        EXPECT_LE(clip->length(), e.maxSeconds);

        int peak = 0, fullScale = 0;
        double sum = 0;
        for (int16_t s : clip->samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            fullScale += s == 32767 || s == -32768;
            sum += s;
        }
        EXPECT_NEAR(Dbfs(peak / 32768.0), e.peakDbfs, 0.5);
        EXPECT_EQ(fullScale, 0) << "clipped";
        EXPECT_LT(std::abs(sum / static_cast<double>(clip->samples.size())), 32768 * 0.002) << "DC offset";
        // Fades: the sound starts and ends at silence, with no click at either edge.
        EXPECT_LE(std::abs(clip->samples.front()), 64);
        EXPECT_LE(std::abs(clip->samples.back()), 64);
        const size_t edge = 44;  // the last millisecond
        int tail = 0;
        for (size_t i = clip->samples.size() - edge; i < clip->samples.size(); ++i)
            tail = std::max(tail, std::abs(static_cast<int>(clip->samples[i])));
        EXPECT_LT(Dbfs(tail / 32768.0), -40.0) << "the sound is still loud at its end";
    }
}

TEST_F(SynthTest, TheThreeAxeBlowsAreDifferentSounds) {
    std::vector<std::shared_ptr<AudioClip>> blows;
    for (const char* n : {"Sounds/lumber1", "Sounds/lumber2", "Sounds/lumber3"}) {
        blows.push_back(Resources::Load<AudioClip>(n));
        ASSERT_TRUE(blows.back()) << Resources::LastError();
    }
    // Visits each pair once: 1-2, 1-3 and 2-3.
    for (size_t a = 0; a < blows.size(); ++a)
        for (size_t b = a + 1; b < blows.size(); ++b) {
            // The blows may differ in length, so only the part both have is compared.
            const size_t n = std::min(blows[a]->samples.size(), blows[b]->samples.size());
            double diff = 0, energy = 0;
            for (size_t i = 0; i < n; ++i) {
                // Held as double because the square of a difference can exceed a 32-bit int.
                const double d = blows[a]->samples[i] - blows[b]->samples[i];
                diff += d * d;
                energy += static_cast<double>(blows[a]->samples[i]) * blows[a]->samples[i];
            }
            // Identical sounds give a difference of 0, while unrelated ones give about the sum of
            // both energies. Half the first sound's energy lies between these, and the strict
            // comparison also fails two silent clips.
            EXPECT_GT(diff, 0.5 * energy) << "lumber" << a + 1 << " and lumber" << b + 1 << " sound nearly alike";
        }
}

TEST_F(SynthTest, TheMusicLoopsWithoutASeamAtAnEvenLevel) {
    auto clip = Resources::Load<AudioClip>("Sounds/music");
    ASSERT_TRUE(clip) << Resources::LastError();
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_GE(clip->length(), kMusic.minSeconds);
    EXPECT_LE(clip->length(), kMusic.maxSeconds);
    const auto& s = clip->samples;
    const size_t n = s.size();
    int peak = 0, fullScale = 0;
    double sum = 0;
    for (int16_t v : s) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        fullScale += v == 32767 || v == -32768;
        sum += v;
    }
    EXPECT_NEAR(Dbfs(peak / 32768.0), kMusic.peakDbfs, 0.5);
    EXPECT_EQ(fullScale, 0) << "clipped";
    EXPECT_LT(std::abs(sum / static_cast<double>(n)), 32768 * 0.002) << "DC offset";
    // Looped, the last sample runs into the first: the step there is like the steps around it, not
    // a click. (An effect's fades would show here as a gap of silence.)
    auto step = [&](size_t i) { return std::abs(static_cast<int>(s[(i + 1) % n]) - static_cast<int>(s[i])); };
    double around = 0;
    for (size_t i = n - 200; i < n - 1; ++i) around += step(i);
    for (size_t i = 0; i < 200; ++i) around += step(i);
    around /= 399;
    EXPECT_LE(step(n - 1), 4 * around + 8) << "a click where the loop starts again";
    const size_t edge = 441;  // 10 ms either side of the seam
    double endEnergy = 0, startEnergy = 0, whole = 0;
    for (size_t i = 0; i < edge; ++i) {
        endEnergy += static_cast<double>(s[n - 1 - i]) * s[n - 1 - i];
        startEnergy += static_cast<double>(s[i]) * s[i];
    }
    for (int16_t v : s) whole += static_cast<double>(v) * v;
    const double mean = whole / static_cast<double>(n) * edge;
    EXPECT_GT(endEnergy, 0.01 * mean) << "it fades out before the loop's end";
    EXPECT_GT(startEnergy, 0.01 * mean) << "it fades in at the loop's start";
    // Steady: each second is within a few decibels of the whole.
    for (size_t sec = 0; sec + 44100 <= n; sec += 44100) {
        double e = 0;
        for (size_t i = sec; i < sec + 44100; ++i) e += static_cast<double>(s[i]) * s[i];
        EXPECT_NEAR(10 * std::log10(e / 44100), 10 * std::log10(whole / static_cast<double>(n)), 4.0) << "second " << sec / 44100;
    }
}

// How loud a sound is as it plays: the RMS of its loudest 400 ms (the whole sound when it is shorter),
// dB below full scale, at the volume the game plays it.
double PlayedLevel(const AudioClip& clip, double volume) {
    const auto& s = clip.samples;
    const size_t window = std::min<size_t>(s.size(), static_cast<size_t>(0.4 * clip.sampleRate));
    double energy = 0, loudest = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        energy += static_cast<double>(s[i]) * s[i];
        if (i >= window) energy -= static_cast<double>(s[i - window]) * s[i - window];
        if (i + 1 >= window) loudest = std::max(loudest, energy);
    }
    return 10 * std::log10(std::max(loudest / static_cast<double>(window), 1e-12) / (32768.0 * 32768.0)) + Dbfs(volume);
}

// The volume the play scene's music source plays at.
double MusicVolume() {
    std::ifstream in(std::filesystem::path(AXE_RESOURCE_DIR) / "Scenes" / "PlayScene.json");
    const JsonValue scene = JsonValue::parse(in, nullptr, false);
    for (const JsonValue& o : scene["objects"])
        if (o.value("name", "") == "AudioManager")
            for (const JsonValue& c : o["components"])
                if (c.value("type", "") == "AudioSource" && c["fields"].value("loop", false)) return c["fields"].value("volume", 1.0);
    ADD_FAILURE() << "the play scene has no looping music source";
    return 1;
}

TEST_F(SynthTest, TheEffectsSoundClearlyOverTheMusicAndThePickIsNotTheLoudest) {
    auto music = Resources::Load<AudioClip>("Sounds/music");
    ASSERT_TRUE(music) << Resources::LastError();
    const double musicLevel = PlayedLevel(*music, MusicVolume());
    std::string loudest;
    double loudestLevel = -1000;
    for (const Expected& e : kSounds) {
        auto clip = Resources::Load<AudioClip>(std::string("Sounds/") + e.name);
        ASSERT_TRUE(clip) << Resources::LastError();
        const double level = PlayedLevel(*clip, 1.0);  // every effect plays at full volume
        if (level > loudestLevel) {
            loudestLevel = level;
            loudest = e.name;
        }
        // The chop is the sound heard most: it must stand clear of the music under it.
        if (std::string(e.name).rfind("lumber", 0) == 0) {
            EXPECT_GE(level - musicLevel, 6.0) << e.name << " at " << level << " dB over the music at " << musicLevel << " dB";
        }
    }
    EXPECT_NE(loudest, "pick") << "the pick, heard with every piece, is the loudest effect";
}

TEST_F(SynthTest, BadArgumentsAreRefusedWithoutWritingAnything) {
    const auto out = std::filesystem::temp_directory_path() / ("axe_synth_refused_" + std::to_string(getpid()));
    std::filesystem::remove_all(out);
    // Exit code 2 covers an unknown option, an option without its value and an unknown sound name.
    EXPECT_EQ(RunSynth("--bogus"), 2);
    EXPECT_EQ(RunSynth("--out"), 2);
    EXPECT_EQ(RunSynth("--out '" + out.string() + "' --only nosuchsound"), 2);
    // The last call named a valid directory, so its absence shows that the sound name was checked
    // before the directory was made.
    EXPECT_FALSE(std::filesystem::exists(out));
    // A valid call returns 0, so the refusals above are not just a tool that fails on everything.
    EXPECT_EQ(RunSynth("--list"), 0);
}
