// A pool of idle instances of one template, handed out placed and active and taken back inactive,
// oldest first. Trees and wood pieces are recycled this way instead of being made and destroyed.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

class ObjectPool {
public:
    static constexpr int defaultMaxCount = 10;

    ObjectPool() = default;
    virtual ~ObjectPool() = default;

    // Names the pool and sets the parent of new instances. May be called again; the last call wins.
    virtual void Init(const std::string& name, platform::SceneObject* parent);
    // An instance placed at `pos` with Euler rotation `rotate` (degrees), active, or nullptr when
    // lifeTime < 0 or the pool has no template. lifeTime > 0 sends it back by itself that long after.
    virtual platform::SceneObject* Get(platform::Vec3 pos, platform::Vec3 rotate, float lifeTime);
    // Takes an instance back: idle and inactive, or destroyed when the pool already holds more than
    // maxCount idle ones.
    virtual void Remove(platform::SceneObject* obj);
    // Makes idle instances until the pool holds `count` of them (at most maxCount + 1, what it keeps),
    // so that handing them out later makes nothing.
    void Prewarm(int count);
    // Forgets the idle instances without touching them.
    virtual void Destory();

    void ResetMaxCount(int count) { maxCount = count; }
    const std::shared_ptr<platform::Template>& Prefab() const { return prefab; }
    void SetPrefab(std::shared_ptr<platform::Template> t) { prefab = std::move(t); }

    std::deque<platform::Ref<platform::SceneObject>> objQueue;
    std::shared_ptr<platform::Template> prefab;
    int maxCount = defaultMaxCount;
    std::string poolName;

protected:
    platform::SceneObject* CreateInstance();
    platform::Ref<platform::SceneObject> parent;
};

class TreePool : public ObjectPool {
public:
    void Init(const std::string& name, platform::SceneObject* parent) override { ObjectPool::Init(name, parent); }
    platform::SceneObject* Get(platform::Vec3 pos, platform::Vec3 rotate, float lifeTime) override {
        return ObjectPool::Get(pos, rotate, lifeTime);
    }
};

class WoodPool : public ObjectPool {};
