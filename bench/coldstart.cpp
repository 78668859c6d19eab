// The cold start of an offscreen picture: the game is started as its own process, renders its first
// frame offscreen at 1080 x 1920 and writes it as a PNG. Shown: the time until it says the picture is
// written (start-up, the first scene and the first frame, and the PNG's encoding), the time until it
// has ended, and the most memory it held (resident).
//
// usage: bench_coldstart [--bin PATH] [--runs N]
//   --bin   the game (default: axeoar beside this benchmark's folder)
//   --runs  runs; the median of each figure is shown (default 5)
//
// Prints:
//   coldstart offscreen 1080x1920 shot_ms=S exit_ms=E peak_rss_mb=M
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using WallClock = std::chrono::steady_clock;

struct Run {
    double shotMs = -1, exitMs = 0, rssMb = 0;
    bool ok = false;
};

Run Once(const std::string& bin, const fs::path& dir) {
    Run r;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string shot = (dir / "shot.png").string();
    const std::string data = (dir / "data").string();
    int out[2];
    if (pipe(out) != 0) return r;
    const auto t0 = WallClock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 2);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(bin.c_str(), bin.c_str(), "--screenshot", shot.c_str(), "--at", "0", "--data-dir", data.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return r;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<size_t>(n));
        if (r.shotMs < 0 && text.find("screenshot written") != std::string::npos)
            r.shotMs = std::chrono::duration<double, std::milli>(WallClock::now() - t0).count();
    }
    close(out[0]);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    r.exitMs = std::chrono::duration<double, std::milli>(WallClock::now() - t0).count();
    r.rssMb = static_cast<double>(use.ru_maxrss) / 1024.0;  // kilobytes on Linux
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.shotMs >= 0;
    if (!r.ok) std::fprintf(stderr, "bench_coldstart: the run failed:\n%s\n", text.c_str());
    fs::remove_all(dir);
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string bin;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--bin" && i + 1 < argc) {
            bin = argv[++i];
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_coldstart [--bin PATH] [--runs N]\n");
            return 2;
        }
    }
    if (bin.empty()) bin = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "axeoar").string();
    if (!fs::exists(bin)) {
        std::fprintf(stderr, "bench_coldstart: no game at %s (build the axeoar target, or give --bin)\n", bin.c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / "axeoar-bench-coldstart";
    std::vector<double> shot, exit, rss;
    for (int k = 0; k < runs; ++k) {
        Run r = Once(bin, dir);
        if (!r.ok) return 1;
        shot.push_back(r.shotMs);
        exit.push_back(r.exitMs);
        rss.push_back(r.rssMb);
    }
    std::printf("coldstart offscreen 1080x1920 shot_ms=%.0f exit_ms=%.0f peak_rss_mb=%.1f\n", Median(shot), Median(exit),
                Median(rss));
    return 0;
}
