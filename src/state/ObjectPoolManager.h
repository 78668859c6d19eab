// The registry of object pools by name. It lives for the whole run; its pools survive scene loads
// while the instances in them go with their scenes.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "state/ObjectPool.h"

class ObjectPoolManager {
public:
    // The registry, made on first use together with its root scene object "ObjcetPoolManager".
    static ObjectPoolManager& instance();

    // The pool of that name when it exists and is a T (nullptr when it is of another kind), or a new
    // T registered under the name with a scene object of its own below the root.
    template <class T>
    T* CreateObjectPool(const std::string& poolName) {
        if (auto it = namePoolDict.find(poolName); it != namePoolDict.end()) return dynamic_cast<T*>(it->second.get());
        auto pool = std::make_unique<T>();
        T* raw = pool.get();
        raw->Init(poolName, MakePoolObject(poolName));
        namePoolDict.emplace(poolName, std::move(pool));
        return raw;
    }

    platform::SceneObject* GetGameObject(const std::string& poolName, platform::Vec3 position, platform::Vec3 rotate,
                                         float lifetTime = 0);
    void RemoveGameObject(const std::string& poolName, platform::SceneObject* go);
    // Empties the registry.
    void Destroy();

    ObjectPool* Find(const std::string& poolName) const;

    std::map<std::string, std::unique_ptr<ObjectPool>> namePoolDict;
    platform::Ref<platform::SceneObject> rootPoolTrans;

private:
    ObjectPoolManager();
    platform::SceneObject* MakePoolObject(const std::string& name);
};
