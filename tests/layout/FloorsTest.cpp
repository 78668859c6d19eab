// The floors of src/: every include goes to the file's own folder or to one its row of the README's
// table allows ("Floors" in the layout section, between the floors markers). A folder's row names
// folders (`state`, `platform/core`; `platform` for every folder of the engine) or single files
// (`flow/GameView.h`). A folder is the first level under src/, or the first two under src/platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(AXE_TEST_DIR).parent_path();

// Folder (or top-level file) of a path relative to src/: "state", "platform/core", "main.cpp".
std::string FolderOf(const std::string& path) {
    const size_t a = path.find('/');
    if (a == std::string::npos) return path;
    const std::string top = path.substr(0, a);
    if (top != "platform") return top;
    const size_t b = path.find('/', a + 1);
    return b == std::string::npos ? path : path.substr(0, b);
}

using Table = std::map<std::string, std::vector<std::string>>;

// The rows between the markers: `folder` -> what it may include.
Table ReadTable(const std::string& readme, std::string& error) {
    Table t;
    const size_t a = readme.find("<!-- floors: begin -->"), b = readme.find("<!-- floors: end -->");
    if (a == std::string::npos || b == std::string::npos || b < a) {
        error = "README.md has no floors table between <!-- floors: begin --> and <!-- floors: end -->";
        return t;
    }
    std::istringstream lines(readme.substr(a, b - a));
    const std::regex code("`([^`]+)`");
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
        // "| floor | folder | may include |" splits into "", floor, folder, allowed.
        if (cells.size() < 3) continue;
        std::smatch m;
        if (!std::regex_search(cells[2], m, code)) continue;  // the header and its rule
        std::vector<std::string>& allowed = t[m[1]];
        const std::string rest = cells.size() > 3 ? cells[3] : "";
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), code); it != std::sregex_iterator(); ++it)
            allowed.push_back((*it)[1]);
    }
    return t;
}

// Whether `from` (a file under src/) may include `to`.
bool Allowed(const Table& t, const std::string& from, const std::string& to) {
    const std::string a = FolderOf(from), b = FolderOf(to);
    if (a == b) return true;
    auto row = t.find(a);
    if (row == t.end()) return false;
    for (const std::string& e : row->second)
        if (e == b || e == to || (e == "platform" && b.rfind("platform/", 0) == 0)) return true;
    return false;
}

struct Include {
    std::string file;  // relative to src/
    int line = 0;
    std::string target;
};

// Every quoted include of src/ that names a file of src/ (third-party headers come in with <>).
std::vector<Include> Includes(const fs::path& src) {
    std::vector<Include> out;
    const std::regex inc(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".c") continue;
        std::ifstream in(e.path());
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            ++n;
            std::smatch m;
            if (std::regex_search(line, m, inc) && fs::exists(src / m[1].str()))
                out.push_back({fs::relative(e.path(), src).generic_string(), n, m[1]});
        }
    }
    std::sort(out.begin(), out.end(), [](const Include& a, const Include& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return out;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Floors, TheCheckTellsADownwardIncludeFromAnUpwardOne) {
    std::string error;
    const Table t = ReadTable(
        "<!-- floors: begin -->\n| floor | folder | may include |\n| --- | --- | --- |\n"
        "| top | `flow` | `state` `platform` |\n| | `autoplay` | `flow/GameView.h` |\n| bottom | `state` | |\n"
        "<!-- floors: end -->\n",
        error);
    ASSERT_TRUE(error.empty()) << error;
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"flow/A.cpp", "flow/B.h", true},           {"flow/A.cpp", "state/G.h", true},
        {"flow/A.cpp", "platform/core/Log.h", true}, {"state/G.cpp", "flow/A.h", false},
        {"state/G.cpp", "platform/core/Log.h", false}, {"autoplay/P.cpp", "flow/GameView.h", true},
        {"autoplay/P.cpp", "flow/GameManager.h", false}, {"ui/X.cpp", "state/G.h", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Allowed(t, c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(Floors, EveryIncludeOfSrcGoesWhereItsFolderMayReach) {
    std::string error;
    const Table t = ReadTable(ReadFile(kRoot / "README.md"), error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<Include> includes = Includes(kRoot / "src");
    ASSERT_FALSE(includes.empty());
    std::ostringstream bad;
    for (const Include& i : includes)
        if (!Allowed(t, i.file, i.target))
            bad << "  src/" << i.file << ":" << i.line << " includes " << i.target << " (" << FolderOf(i.file)
                << " may not reach " << FolderOf(i.target) << ")\n";
    EXPECT_TRUE(bad.str().empty()) << "includes against the floors of README.md:\n" << bad.str();
}

TEST(Floors, EveryFolderOfSrcHasItsRow) {
    std::string error;
    const Table t = ReadTable(ReadFile(kRoot / "README.md"), error);
    ASSERT_TRUE(error.empty()) << error;
    std::set<std::string> missing;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / "src"))
        if (e.is_regular_file()) {
            const std::string folder = FolderOf(fs::relative(e.path(), kRoot / "src").generic_string());
            if (!t.count(folder)) missing.insert(folder);
        }
    std::ostringstream list;
    for (const std::string& m : missing) list << "  " << m << "\n";
    EXPECT_TRUE(missing.empty()) << "folders of src/ that the floors table of README.md does not list:\n" << list.str();
}

}  // namespace
