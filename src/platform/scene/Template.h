// A stored scene object tree that can be instantiated under a parent. Data templates come from
// JSON files under data/ (the template loader); tests and tools may build them in code.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class SceneObject;
class World;

class Template {
public:
    static constexpr const char* kResourceKind = "template";

    virtual ~Template() = default;

    // The resource path it was loaded from ("Items/TreeHeight"), or a name for code templates.
    const std::string& path() const { return path_; }
    void SetPath(std::string p) { path_ = std::move(p); }

    // Builds an instance as a child of `parent` (nullptr: top level of the active scene) keeping the
    // template's local placement, then runs OnCreate and OnEnable of its active behaviours before
    // returning. Returns nullptr (after logging) when the template cannot be built.
    SceneObject* Instantiate(SceneObject* parent = nullptr) const;

protected:
    // Builds the tree with World::NewObject(..., awake = false) and returns its root.
    virtual SceneObject* Build(World& world, SceneObject* parent) const = 0;

private:
    std::string path_;
};

// A template made by a function (tests, tools, built-in fallbacks).
class CodeTemplate : public Template {
public:
    using Builder = std::function<SceneObject*(World&, SceneObject* parent)>;
    explicit CodeTemplate(std::string name, Builder build) : build_(std::move(build)) { SetPath(std::move(name)); }

protected:
    SceneObject* Build(World& world, SceneObject* parent) const override { return build_(world, parent); }

private:
    Builder build_;
};

}  // namespace platform
