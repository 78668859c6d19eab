#include "state/ObjectPool.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/World.h"
#include "state/ObjectInfo.h"

using namespace platform;

void ObjectPool::Init(const std::string& name, SceneObject* p) {
    poolName = name;
    parent = p;
}

SceneObject* ObjectPool::CreateInstance() {
    if (!prefab) {
        log::Error("pool '", poolName, "' has no template to make instances from");
        return nullptr;
    }
    // A parent from an earlier scene is gone: new instances go to the top level of this one.
    SceneObject* obj = prefab->Instantiate(parent.get());
    if (obj) obj->SetActive(false);
    return obj;
}

SceneObject* ObjectPool::Get(Vec3 pos, Vec3 rotate, float lifeTime) {
    if (lifeTime < 0) {
        log::Info("-------Error : lifeTime-------");
        return nullptr;
    }
    SceneObject* obj = nullptr;
    if (!objQueue.empty()) {
        Ref<SceneObject> front = objQueue.front();
        objQueue.pop_front();
        obj = front.get();
        if (!obj) obj = CreateInstance();  // it went with an earlier scene
    } else {
        obj = CreateInstance();
    }
    if (!obj) return nullptr;
    ObjectInfo* info = obj->GetComponent<ObjectInfo>();
    if (!info) info = obj->AddComponent<ObjectInfo>();
    info->lifetime = lifeTime;
    info->poolName = poolName;
    obj->SetPosition(pos);
    obj->SetEulerAngles(rotate);
    obj->SetActive(true);
    return obj;
}

void ObjectPool::Remove(SceneObject* obj) {
    if (!obj) return;
    bool idle = std::any_of(objQueue.begin(), objQueue.end(), [&](const Ref<SceneObject>& r) { return r.get() == obj; });
    if (idle) {
        log::Info("----对象已在池中不能销毁-----");
        return;
    }
    // The limit is tested before appending, so up to maxCount + 1 instances stay idle.
    if (static_cast<int>(objQueue.size()) > maxCount) {
        platform::Destroy(obj);
        return;
    }
    objQueue.emplace_back(obj);
    obj->SetActive(false);
}

void ObjectPool::Prewarm(int count) {
    std::erase_if(objQueue, [](const Ref<SceneObject>& r) { return !r; });  // gone with an earlier scene
    const size_t want = static_cast<size_t>(std::clamp(count, 0, maxCount + 1));
    while (objQueue.size() < want) {
        SceneObject* obj = CreateInstance();
        if (!obj) return;
        ObjectInfo* info = obj->GetComponent<ObjectInfo>();
        if (!info) info = obj->AddComponent<ObjectInfo>();
        info->poolName = poolName;  // now, so that handing it out copies no name
        objQueue.emplace_back(obj);
    }
}

void ObjectPool::Destory() { objQueue.clear(); }
