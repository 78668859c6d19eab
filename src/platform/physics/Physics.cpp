/*
 * Answers sphere and ray queries by asking each world of the current PhysicsSystem in turn and
 * merging the results, with shape ids turned into Collider pointers. Queries pass through Ready
 * first, which syncs the system; without a current system they find nothing. The gravity calls go
 * to the system without that sync.
 */
#include "platform/physics/Physics.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"

namespace platform {
namespace {

PhysicsSystem* Ready() {
    PhysicsSystem* p = PhysicsSystem::Current();
    if (p) p->SyncIfNeeded();
    return p;
}

}  // namespace

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, LayerMask layerMask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, layerMask, triggers);
    return out;
}

void Physics::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layerMask,
                            QueryTriggers triggers) {
    out.clear();
    PhysicsSystem* p = Ready();
    if (!p) return;
    // One buffer serves every call, so this query must not run on two threads at once. Each world
    // clears it before filling it.
    static std::vector<ShapeId> shapes;  // kept for its storage
    for (PhysicsWorld* w : p->worlds()) {
        w->OverlapSphere(center, radius, shapes, layerMask, triggers);
        for (ShapeId s : shapes)
            if (Collider* c = p->ColliderOf(*w, s)) out.push_back(c);
    }
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, RaycastHit& hit,
                      QueryTriggers triggers) {
    PhysicsSystem* p = Ready();
    if (!p) return false;
    bool found = false;
    for (PhysicsWorld* w : p->worlds()) {
        std::optional<RayHit> h = w->Raycast(origin, direction, maxDistance, layerMask, triggers);
        // Until the first hit, hit.distance holds whatever the caller left there, hence the check
        // of found. With >= the earlier world keeps a tie: distances 4, 3, 3 leave the second
        // world's hit.
        if (!h || (found && h->distance >= hit.distance)) continue;
        Collider* c = p->ColliderOf(*w, h->shape);
        if (!c) continue;
        hit.point = h->point;
        hit.normal = h->normal;
        hit.distance = h->distance;
        hit.collider = c;
        found = true;
    }
    return found;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

void Physics::BringUpToDate() { Ready(); }

Vec3 Physics::gravity() {
    PhysicsSystem* p = PhysicsSystem::Current();
    return p ? p->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::SetGravity(Vec3 g) {
    // Without a current system the new value is dropped and gravity() goes on returning its
    // fallback.
    if (PhysicsSystem* p = PhysicsSystem::Current()) p->SetGravity(g);
}

}  // namespace platform
