// axe_synth: makes the game's sound effects from scratch and writes them as 16-bit mono WAV files.
//
//   axe_synth [--out DIR] [--only NAME]... [--stats] [--plot DIR] [--list]
//
// With no options it rewrites every sound in the game's data/Sounds folder. --stats prints each
// sound's length and levels, --plot writes a picture of each (waveform over spectrogram).
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Analysis.h"
#include "Sounds.h"
#include "Wav.h"

namespace {

// Options are read in full first, then each requested name is checked against the sound table and
// the output folders are made, so a bad command line ends the run before any sound is written.
// Each chosen sound is then made, brought to its level in the mix and converted to 16-bit samples
// once; the WAV, the picture and the statistics all work from those same samples. Exit status is 2
// for a usage error, 1 for a folder or file that could not be written, and 0 otherwise.
const char* kUsage =
    "usage: axe_synth [--out DIR] [--only NAME]... [--stats] [--plot DIR] [--list]\n"
    "  --out DIR    folder to write NAME.wav files into (default: the game's data/Sounds)\n"
    "  --only NAME  make only this sound (may be given more than once)\n"
    "  --stats      print each sound's length, peak, RMS and brightness\n"
    "  --plot DIR   write NAME.png with the waveform over a spectrogram\n"
    "  --list       list the sounds and stop\n";

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = AXE_SOUND_DIR;
    std::filesystem::path plots;
    std::set<std::string> only;
    bool stats = false;
    const auto& sounds = synth::GameSounds();

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures `i` by reference so that taking a value also moves the option loop past it: for
        // `--out d --stats`, `i` goes from 1 to 2 here and the loop's own step lands on 3. Null
        // means the value was missing and the message has already been printed.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "axe_synth: %s needs %s\n%s", a.c_str(), what, kUsage);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::printf("%s", kUsage);
            return 0;
        } else if (a == "--list") {
            for (const auto& s : sounds) std::printf("%-8s %s\n", s.name, s.description);
            return 0;
        } else if (a == "--stats") {
            stats = true;
        } else if (a == "--out" || a == "--plot" || a == "--only") {
            const char* v = value(a == "--only" ? "a sound's name" : "a folder");
            if (!v) return 2;
            // A repeated --out or --plot replaces the earlier folder, while --only adds to a set,
            // so naming a sound twice still makes it once.
            if (a == "--out") out = v;
            else if (a == "--plot") plots = v;
            else only.insert(v);
        } else {
            std::fprintf(stderr, "axe_synth: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    for (const auto& name : only) {
        bool known = false;
        for (const auto& s : sounds) known = known || name == s.name;
        if (!known) {
            std::fprintf(stderr, "axe_synth: there is no sound named '%s' (see --list)\n", name.c_str());
            return 2;
        }
    }
    for (const auto& dir : {out, plots}) {
        std::error_code ec;
        // create_directories also returns false when the folder already exists, so only false
        // together with an error code counts as failure. `plots` is empty unless --plot was given.
        if (!dir.empty() && !std::filesystem::create_directories(dir, ec) && ec) {
            std::fprintf(stderr, "axe_synth: cannot make the folder %s: %s\n", dir.string().c_str(), ec.message().c_str());
            return 1;
        }
    }

    if (stats) std::printf("%-8s %7s %8s %8s %9s %9s %9s %6s %6s %7s\n", "sound", "seconds", "peak dB", "rms dB",
                           "loud dB", "tail dB", "centroid", "first", "last", "clipped");
    int failures = 0;
    for (const auto& s : sounds) {
        // An empty set means every sound. Sounds come out in the table's order, not the order of
        // the --only options.
        if (!only.empty() && !only.count(s.name)) continue;
        synth::Buffer made = s.make();
        // A sound at the recipes' own level is left as it is made, sample for sample.
        if (s.peakDbfs != synth::kPeakDbfs) synth::NormalisePeak(made, s.peakDbfs);
        const auto pcm = synth::ToPcm16(made);
        std::string error;
        const auto file = out / (std::string(s.name) + ".wav");
        if (!synth::WriteFileAtomically(file, synth::EncodeWav(pcm, synth::kRate), error)) {
            std::fprintf(stderr, "axe_synth: %s\n", error.c_str());
            ++failures;
            // One failed file does not stop the run, but its picture and statistics are skipped. A
            // failed picture further down still lets the statistics print.
            continue;
        }
        if (!plots.empty() && !synth::PlotPng(pcm, synth::kRate, (plots / (std::string(s.name) + ".png")).string(), error)) {
            std::fprintf(stderr, "axe_synth: %s\n", error.c_str());
            ++failures;
        }
        if (stats) {
            const auto l = synth::Measure(pcm, synth::kRate);
            std::printf("%-8s %7.3f %8.2f %8.2f %9.2f %9.2f %8.0fHz %6d %6d %7d\n", s.name, l.seconds, l.peakDbfs,
                        l.rmsDbfs, l.loudestDbfs, l.tailDbfs, l.centroidHz, l.firstSample, l.lastSample, l.clipped);
        }
    }
    // The count is reduced to 1 because many systems keep only the low eight bits of an exit
    // status, where 256 failures would read as success.
    return failures ? 1 : 0;
}
