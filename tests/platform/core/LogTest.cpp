#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "platform/core/Log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(LogFile, KeepsItsLastLinesAndOneOlderCopyWithinItsCap) {
    const fs::path dir = fs::temp_directory_path() / ("axe-log-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "game.log";
    log::SetEcho(false);
    log::SetFileCap(1000);
    ASSERT_TRUE(log::SetFile(file.string()));
    for (int i = 0; i < 500; ++i) log::Info("line ", i, " of a long run");  // about 10 kB
    log::Warn("the last line");
    EXPECT_LE(fs::file_size(file), 1000u);
    EXPECT_LE(fs::file_size(dir / "game.log.1"), 1000u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "one older copy only";
    const std::string now = Read(file), older = Read(dir / "game.log.1");
    EXPECT_NE(now.find("warning: the last line\n"), std::string::npos);
    // The copy holds the lines just before the file's first one.
    const size_t first = now.find("line ") == 0 ? std::stoul(now.substr(5)) : 0;
    EXPECT_NE(older.find("line " + std::to_string(first - 1) + " of a long run\n"), std::string::npos) << older;

    // A file already beyond its cap when opened is put aside first; one far beyond it (a log of
    // 50 times the cap) keeps only its last lines within the cap.
    for (int lines : {100, 2500}) {
        SCOPED_TRACE(lines);
        log::SetFile("");
        {
            std::ofstream old(file, std::ios::trunc);
            for (int i = 0; i < lines; ++i) old << "old line " << i << "\n";
        }
        ASSERT_TRUE(log::SetFile(file.string()));
        log::Info("fresh");
        EXPECT_EQ(Read(file), "fresh\n");
        const std::string aside = Read(dir / "game.log.1");
        EXPECT_LE(aside.size(), 1500u);
        EXPECT_EQ(aside.substr(0, 4), "old ") << "from a line's start";
        EXPECT_NE(aside.find("old line " + std::to_string(lines - 1) + "\n"), std::string::npos) << "the last lines kept";
    }

    log::SetFile("");
    log::SetFileCap(log::kDefaultFileCap);
    log::SetEcho(true);
    fs::remove_all(dir);
}

TEST(LogLine, OutsideTextIsEscapedAndALongLineIsCutAndMarked) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain words, 'quotes' and a \\ backslash", "plain words, 'quotes' and a \\ backslash"},
        {"bell\a escape\x1b[2J delete\x7f", "bell\\x07 escape\\x1b[2J delete\\x7f"},
        {"two\nlines\tand a tab\r", "two\\nlines\\tand a tab\\r"},
        {"----\xe5\xaf\xb9\xe8\xb1\xa1----", "----\xe5\xaf\xb9\xe8\xb1\xa1----"},  // UTF-8 stays
        {"c1 \xc2\x9b control", "c1 \\u009b control"},
        {"broken \xff\xc3 utf-8 \xed\xa0\x80", "broken \\xff\\xc3 utf-8 \\xed\\xa0\\x80"},
        {std::string("nul \0 byte", 10), "nul \\x00 byte"},
    };
    for (const Case& c : cases) EXPECT_EQ(log::Clean(c.in), c.out);

    const std::string word(5'000'000, 'w');
    const std::string cut = log::Clean("echo: " + word);
    EXPECT_LE(cut.size(), log::kMaxLineBytes);
    EXPECT_EQ(cut.substr(0, 7), "echo: w");
    EXPECT_EQ(cut.substr(cut.size() - 25), " ... [cut: 5000006 bytes]");
    EXPECT_EQ(log::Clean(std::string(log::kMaxLineBytes, 'a')).size(), log::kMaxLineBytes) << "a line that fits is whole";
    // A cut never splits a character.
    std::string wide;
    while (wide.size() < 3000) wide += "\xe5\xaf\xb9";
    const std::string wideCut = log::Clean(wide);
    EXPECT_EQ(wideCut.find(" ... [cut: ") % 3, 0u);

    // On the terminal and in the file alike.
    const fs::path dir = fs::temp_directory_path() / ("axe-logline-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    log::SetEcho(false);
    ASSERT_TRUE(log::SetFile((dir / "game.log").string()));
    log::Info("script says \x1b]0;title\x07 and " + word);
    log::SetFile("");
    log::SetEcho(true);
    const std::string text = Read(dir / "game.log");
    EXPECT_LE(text.size(), log::kMaxLineBytes + 1);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_NE(text.find("\\x1b]0;title\\x07"), std::string::npos);
    fs::remove_all(dir);
}

// A line is put together as a fresh stream would: what one line's arguments set (hex, a precision)
// does not carry over to the next, and an argument that logs as it is written out leaves both
// lines whole.
struct LogsWhenWritten {};
std::ostream& operator<<(std::ostream& os, const LogsWhenWritten&) {
    log::Info("inner ", 7, " line");
    return os << "written";
}

TEST(LogLine, EachLineIsWrittenAsAFreshStreamWouldPutItTogether) {
    LogCapture capture;
    log::SetEcho(false);
    log::Info("hex ", std::hex, 255, " precision ", std::setprecision(2), 3.14159);
    log::Info("plain ", 255, " ", 3.14159, " ", std::setw(6), 42, "|");
    log::Warn("outer ", LogsWhenWritten{}, " after ", 1.5f);
    log::SetEcho(true);
    ASSERT_EQ(capture.lines().size(), 4u);
    EXPECT_EQ(capture.lines()[0], log::Concat("hex ", std::hex, 255, " precision ", std::setprecision(2), 3.14159));
    EXPECT_EQ(capture.lines()[1], "plain 255 3.14159     42|");
    EXPECT_EQ(capture.lines()[2], "inner 7 line");
    EXPECT_EQ(capture.lines()[3], "outer written after 1.5");
}

}  // namespace
