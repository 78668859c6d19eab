#include "state/ObjectPoolManager.h"

#include "platform/scene/World.h"

using namespace platform;

ObjectPoolManager& ObjectPoolManager::instance() {
    static ObjectPoolManager* registry = new ObjectPoolManager();  // lives for the whole run
    return *registry;
}

ObjectPoolManager::ObjectPoolManager() {
    if (World::HasCurrent()) rootPoolTrans = NewObject("ObjcetPoolManager");
}

SceneObject* ObjectPoolManager::MakePoolObject(const std::string& name) {
    // The root belongs to the scene it was made in; a pool made after that scene is gone gets a new root.
    if (!rootPoolTrans) rootPoolTrans = NewObject("ObjcetPoolManager");
    SceneObject* o = NewObject(name);
    o->SetParent(rootPoolTrans.get(), true);
    return o;
}

ObjectPool* ObjectPoolManager::Find(const std::string& poolName) const {
    auto it = namePoolDict.find(poolName);
    return it == namePoolDict.end() ? nullptr : it->second.get();
}

SceneObject* ObjectPoolManager::GetGameObject(const std::string& poolName, Vec3 position, Vec3 rotate, float lifetTime) {
    ObjectPool* pool = Find(poolName);
    return pool ? pool->Get(position, rotate, lifetTime) : nullptr;
}

void ObjectPoolManager::RemoveGameObject(const std::string& poolName, SceneObject* go) {
    if (ObjectPool* pool = Find(poolName)) pool->Remove(go);
}

void ObjectPoolManager::Destroy() { namePoolDict.clear(); }
