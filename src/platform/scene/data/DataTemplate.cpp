/*
 * Loads templates from JSON and makes object trees from them. The loader registered at the end
 * reads the text, and Parse turns it into nodes that Build can place in a world again and again.
 * Nested templates come back through Resources into the same loader, so a shared stack of open
 * files catches cycles and excessive depth.
 */
#include "platform/scene/data/DataTemplate.h"

#include <fstream>
#include <sstream>

#include "platform/scene/Resources.h"
#include "platform/scene/World.h"
#include "platform/scene/data/DataNode.h"

namespace platform {
namespace {

// Templates being read right now, outermost first: a template that names one of them includes itself.
struct Open {
    std::string file;
    std::string path;
};
std::vector<Open>& OpenTemplates() {
    static std::vector<Open> open;
    return open;
}

std::string LastPart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace data {

// Reads a whole file; false with a message naming it.
bool ReadText(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": no such file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // An empty file sets the fail bit on s, not on in, so testing in lets empty text through to
    // the parser.
    if (!in.is_open() || in.bad()) {
        error = file.string() + ": cannot be read";
        return false;
    }
    text = s.str();
    return true;
}

std::shared_ptr<const DataTemplate> LoadNested(const std::string& path, std::string& error) {
    std::shared_ptr<void> r = Resources::TryLoadKind(Template::kResourceKind, path, error);
    if (!r) return nullptr;
    auto t = std::dynamic_pointer_cast<const DataTemplate>(std::static_pointer_cast<const Template>(r));
    if (!t) error = "it is made by code, so data cannot place it inside another template";
    return t;
}

}  // namespace data

// Defined here because the header only forward-declares DataNode, and unique_ptr needs the
// complete type to delete it.
DataTemplate::DataTemplate() : root_(std::make_unique<DataNode>()) {}
DataTemplate::~DataTemplate() = default;

std::shared_ptr<DataTemplate> DataTemplate::Parse(std::string_view text, const std::string& resourcePath,
                                                  const std::string& file, std::string& error) {
    auto t = std::make_shared<DataTemplate>();
    t->SetPath(resourcePath);
    if (!data::ReadFile(text, file, false, LastPart(resourcePath), *t->root_, t->objectCount_, error)) return nullptr;
    return t;
}

SceneObject* DataTemplate::Build(World& world, SceneObject* parent) const {
    SceneObject* root = data::BuildObjects(world, *root_, parent);
    // Values come after the whole tree exists, since a link may name any object in it. Link paths
    // start at this root.
    data::ApplyValues(*root_, root, data::LinkRoot{root, nullptr});
    return root;
}

namespace {

std::shared_ptr<void> LoadTemplateFile(const std::string& resourcePath, const std::filesystem::path& file, std::string& error) {
    const std::string key = file.lexically_normal().string();
    auto& open = OpenTemplates();
    for (size_t i = 0; i < open.size(); ++i) {
        if (open[i].file != key) continue;
        // With X, A and B open, a request for A stops at i = 1 and reports "A -> B -> A", leaving
        // out X.
        std::string chain;
        for (size_t k = i; k < open.size(); ++k) chain += open[k].path + " -> ";
        error = file.string() + ": the template includes itself (" + chain + resourcePath + ")";
        return nullptr;
    }
    if (open.size() >= kMaxTemplateNesting) {
        error = file.string() + ": templates nest deeper than " + std::to_string(kMaxTemplateNesting) + " levels";
        return nullptr;
    }
    std::string text;
    if (!data::ReadText(file, text, error)) return nullptr;
    // Must be on the stack before Parse, because nested templates load during it and look for this
    // file there.
    open.push_back(Open{key, resourcePath});
    auto t = DataTemplate::Parse(text, resourcePath, file.string(), error);
    open.pop_back();
    return t;
}

}  // namespace
}  // namespace platform

AXE_RESOURCE_LOADER(template, ::platform::Template::kResourceKind, ".json", ::platform::LoadTemplateFile);
