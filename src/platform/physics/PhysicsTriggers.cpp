// Trigger overlaps after each step. The broad phase that the step runs anyway keeps the pairs of
// triggers and what their bounds touch (apart from the step's own pairs, see TriggerPairs); after
// the step each such pair is tested once, with both shapes where they are now. A pair whose two
// sides have not moved since the last test keeps that test's answer.
#include <algorithm>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace platform {
namespace {

// A pair's remembered answer, in the broad phase pair's spare integer: the top bit says that it is
// there, the others which of the body's solid shapes (up to 31) overlap the trigger.
constexpr uint32_t kKnown = 1u << 31;
constexpr size_t kMaxRemembered = 31;

}  // namespace

bool PhysicsWorld::Impl::TriggerPairWanted(const btCollisionObject* o0, const btCollisionObject* o1) const {
    if (o0->getUserIndex2() != kTagTrigger) std::swap(o0, o1);
    if (o0->getUserIndex2() != kTagTrigger) return false;
    const ShapeRec& t = *shapes[static_cast<size_t>(o0->getUserIndex())];
    const BodyRec& mine = *bodies[t.body];
    LayerMask meets = Layers::CollisionMask(t.def.layer);
    const BodyRec* other = nullptr;
    if (o1->getUserIndex2() == kTagBody) {
        other = bodies[static_cast<size_t>(o1->getUserIndex())].get();
        if ((other->layers & meets) == 0) return false;
    } else if (o1->getUserIndex2() == kTagTrigger) {
        const ShapeRec& s = *shapes[static_cast<size_t>(o1->getUserIndex())];
        other = bodies[s.body].get();
        if (!((meets >> s.def.layer) & 1u)) return false;
    } else {
        return false;
    }
    if (other == &mine) return false;
    return mine.def.type != BodyType::Static || other->def.type != BodyType::Static;
}

void PhysicsWorld::Impl::FindTriggerPairs() {
    found.clear();
    auto note = [&](const ShapeRec& x, const ShapeRec& y) {
        if (x.serial < y.serial)
            found.push_back(Pair{x.serial, y.serial, IdOf(x.index), IdOf(y.index)});
        else
            found.push_back(Pair{y.serial, x.serial, IdOf(y.index), IdOf(x.index)});
    };
    auto bodyMoved = [&](const BodyRec& b) {
        return b.movedPass == triggerPass || (b.def.type == BodyType::Dynamic && b.rb->isActive());
    };

    btHashedOverlappingPairCache& cache = pairCache.triggers;
    btBroadphasePairArray& all = cache.getOverlappingPairArray();
    for (int i = 0; i < all.size(); ++i) {
        btBroadphasePair& bp = all[i];
        // The broad phase drops pairs whose bounds have parted only from its own cache: these go here.
        auto* p0 = static_cast<btDbvtProxy*>(bp.m_pProxy0);
        auto* p1 = static_cast<btDbvtProxy*>(bp.m_pProxy1);
        if (!Intersect(p0->leaf->volume, p1->leaf->volume)) {
            cache.removeOverlappingPair(p0, p1, &dispatcher);
            --i;  // the last pair has taken this one's place
            continue;
        }
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (o0->getUserIndex2() != kTagTrigger) std::swap(o0, o1);
        uint32_t& known = reinterpret_cast<uint32_t&>(bp.m_internalTmpValue);
        if (!TriggerPairWanted(o0, o1)) {
            known = 0;
            continue;
        }
        const ShapeRec& t = *shapes[static_cast<size_t>(o0->getUserIndex())];
        bool tMoved = t.movedPass == triggerPass || bodyMoved(*bodies[t.body]);

        if (o1->getUserIndex2() == kTagTrigger) {
            const ShapeRec& u = *shapes[static_cast<size_t>(o1->getUserIndex())];
            if (tMoved || u.movedPass == triggerPass || bodyMoved(*bodies[u.body]) || !(known & kKnown)) {
                bool overlap = ConvexOverlap(static_cast<const btConvexShape&>(*t.bt), o0->getWorldTransform(),
                                             static_cast<const btConvexShape&>(*u.bt), o1->getWorldTransform());
                known = kKnown | (overlap ? 1u : 0u);
            }
            if (known & 1u) note(t, u);
            continue;
        }

        const BodyRec& b = *bodies[static_cast<size_t>(o1->getUserIndex())];
        size_t n = b.solids.size();
        bool remember = n <= kMaxRemembered;
        if (!remember || tMoved || bodyMoved(b) || !(known & kKnown)) {
            uint32_t mask = 0;
            for (size_t c = 0; c < n; ++c) {
                const ShapeRec& s = *shapes[b.solids[c]];
                if (!Layers::Collide(t.def.layer, s.def.layer)) continue;
                btTransform where = b.compound ? o1->getWorldTransform() * b.compound->getChildTransform(static_cast<int>(c))
                                               : o1->getWorldTransform();
                if (!ConvexOverlap(static_cast<const btConvexShape&>(*t.bt), o0->getWorldTransform(),
                                   static_cast<const btConvexShape&>(*s.bt), where))
                    continue;
                if (remember)
                    mask |= 1u << c;
                else
                    note(t, s);
            }
            if (!remember) continue;
            known = kKnown | mask;
        }
        for (size_t c = 0; c < n; ++c)
            if (known & (1u << c)) note(t, *shapes[b.solids[c]]);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());

    // Merge with the pairs of the previous step. Pairs of removed shapes are gone without an Exit.
    size_t i = 0, j = 0;
    while (i < found.size() || j < pairs.size()) {
        if (j < pairs.size() && (!Shape(pairs[j].a) || !Shape(pairs[j].b))) {
            ++j;
            continue;
        }
        if (j >= pairs.size() || (i < found.size() && found[i] < pairs[j])) {
            events.push_back({TriggerEvent::Kind::Enter, found[i].a, found[i].b});
            ++i;
        } else if (i >= found.size() || pairs[j] < found[i]) {
            events.push_back({TriggerEvent::Kind::Exit, pairs[j].a, pairs[j].b});
            ++j;
        } else {
            events.push_back({TriggerEvent::Kind::Stay, found[i].a, found[i].b});
            ++i;
            ++j;
        }
    }
    std::swap(pairs, found);
    ++triggerPass;
}

}  // namespace platform
