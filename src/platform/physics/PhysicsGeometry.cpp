// Exact tests on the three shapes: whether two overlap, and where a ray meets one.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <cmath>

#include "platform/physics/PhysicsWorldImpl.h"

namespace platform::physics_detail {
namespace {

// Closest point of the segment [a, b] to p.
btVector3 ClosestOnSegment(const btVector3& a, const btVector3& b, const btVector3& p) {
    btVector3 ab = b - a;
    btScalar len2 = ab.length2();
    // A segment of no length would divide by zero, so it yields a. Clamping keeps the point
    // between the ends: for a = (0, 0, 0), b = (0, 4, 0), p = (3, 5, 0), t is 20 / 16 = 1.25, cut
    // to 1, which gives b.
    btScalar t = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : btScalar(0);
    return a + ab * t;
}

// The end points of a capsule's inner segment, in world space.
void CapsuleSegment(const btCapsuleShape& c, const btTransform& t, btVector3& a, btVector3& b) {
    btVector3 half(0, 0, 0);
    // The half height leaves out the caps, so a and b are the centres of the two end spheres.
    half[c.getUpAxis()] = c.getHalfHeight();
    a = t * half;
    b = t * -half;
}

// Where the ray o + s·d (|d| = 1, s in [0, max]) enters the sphere; false when it starts inside
// or misses.
bool RaySphere(const btVector3& o, const btVector3& d, btScalar max, const btVector3& c, btScalar r, btScalar& s) {
    btVector3 oc = o - c;
    // With |d| = 1 the distance solves s² + 2bs + cc = 0, and a negative cc means the start is
    // inside. From 5 m before the centre of a sphere of radius 1, straight at it: b = -5, cc = 24,
    // disc = 1, s = 5 - 1 = 4.
    btScalar cc = oc.length2() - r * r;
    if (cc < 0) return false;
    btScalar b = oc.dot(d);
    btScalar disc = b * b - cc;
    // From outside, b > 0 means the ray is heading away, so both roots would lie behind it.
    if (b > 0 || disc < 0) return false;
    s = -b - std::sqrt(disc);
    return s <= max;
}

}  // namespace

// Treats each shape as a core grown by its margin: a sphere's core is its centre, a capsule's its
// inner segment, a box's the box less its margin. Shapes overlap when their cores are no farther
// apart than both margins together; touching counts. Pairs with a sphere have a direct formula,
// the others go to GJK.
bool ConvexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    const int ka = a.getShapeType(), kb = b.getShapeType();
    // Puts the sphere first so the cases below need only one order. Two spheres are not swapped,
    // so the call recurses at most once.
    if (kb == SPHERE_SHAPE_PROXYTYPE && ka != SPHERE_SHAPE_PROXYTYPE) return ConvexOverlap(b, tb, a, ta);
    const btScalar reach = a.getMarginNonVirtual() + b.getMarginNonVirtual();
    if (ka == SPHERE_SHAPE_PROXYTYPE) {
        const btVector3& c = ta.getOrigin();
        if (kb == SPHERE_SHAPE_PROXYTYPE) return c.distance2(tb.getOrigin()) <= reach * reach;
        if (kb == BOX_SHAPE_PROXYTYPE) {
            const btVector3& half = static_cast<const btBoxShape&>(b).getHalfExtentsWithoutMargin();
            // In the box's own space, clamping the centre to the half extents gives the nearest
            // point of the core; a centre inside gives itself, at distance 0.
            btVector3 p = tb.invXform(c);
            btVector3 q(btClamped(p.x(), -half.x(), half.x()), btClamped(p.y(), -half.y(), half.y()),
                        btClamped(p.z(), -half.z(), half.z()));
            return p.distance2(q) <= reach * reach;
        }
        if (kb == CAPSULE_SHAPE_PROXYTYPE) {
            btVector3 s0, s1;
            CapsuleSegment(static_cast<const btCapsuleShape&>(b), tb, s0, s1);
            return c.distance2(ClosestOnSegment(s0, s1, c)) <= reach * reach;
        }
    }
    btGjkEpaSolver2::sResults r;
    // Distance leaves the margins out, so the gap it reports is compared with reach here.
    if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, tb.getOrigin() - ta.getOrigin(), r)) return r.distance <= reach;
    // The cores intersect; GJK_Failed only comes of degenerate shapes, which meet nothing.
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

// Expects d of unit length. A ray that starts inside the shape misses it. Read s and normal only
// after true: s may have been written on a miss too.
bool RayShape(const btVector3& o, const btVector3& d, btScalar max, const btConvexShape& shape, const btTransform& t,
              btScalar& s, btVector3& normal) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            if (!RaySphere(o, d, max, t.getOrigin(), r, s)) return false;
            normal = (o + d * s - t.getOrigin()).safeNormalize();
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            // Slabs in the box's own space.
            const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            const btVector3 lo = t.invXform(o);
            // A rotation keeps lengths, so distances found in box space hold along the world ray
            // as well.
            const btVector3 ld = d * t.getBasis();  // the transposed basis times d
            btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to a pair of faces never crosses them: it misses if it starts
                // outside the pair, otherwise this axis sets no limit. This also avoids dividing
                // by zero.
                if (std::abs(ld[i]) < btScalar(1e-12)) {
                    if (lo[i] < -half[i] || lo[i] > half[i]) return false;
                    continue;
                }
                btScalar inv = 1 / ld[i];
                btScalar t0 = (-half[i] - lo[i]) * inv, t1 = (half[i] - lo[i]) * inv;
                if (t0 > t1) std::swap(t0, t1);
                // The ray is inside the box once it has entered every slab, so the latest entry
                // counts, and its axis names the face hit. For half extents of 1 and a ray from
                // (-3, 0.5, 0) along +x, x gives 2 to 4, so enter = 2 and the normal is -x.
                if (t0 > enter) {
                    enter = t0;
                    axis = i;
                }
                exit = std::min(exit, t1);
                if (enter > exit) return false;
            }
            if (axis < 0 || enter < 0 || enter > max) return false;  // inside from the start, or too far
            s = enter;
            btVector3 n(0, 0, 0);
            n[axis] = ld[axis] > 0 ? -1 : 1;
            normal = t.getBasis() * n;
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            btScalar r = c.getRadius();
            btVector3 a, b;
            CapsuleSegment(c, t, a, b);
            // Needed before the caps are tried: from the middle of a long capsule, outside both
            // end spheres, a ray along the axis would otherwise report a hit on a cap from within.
            if (o.distance2(ClosestOnSegment(a, b, o)) < r * r) return false;
            // The side: the infinite cylinder around the axis, kept between the end caps.
            btVector3 axis = b - a;
            btScalar len = axis.length();
            bool found = false;
            if (len > 0) {
                axis /= len;
                btVector3 oa = o - a;
                // Dropping the parts along the axis leaves a ray against a circle. With radius 0.5
                // and a start 3 m away, straight at the axis: qa = 1, qb = -3, qc = 8.75, disc =
                // 0.25, hit = 2.5. A ray along the axis has qa near 0 and can only meet the caps.
                btVector3 dp = d - axis * d.dot(axis);
                btVector3 op = oa - axis * oa.dot(axis);
                btScalar qa = dp.length2(), qb = op.dot(dp), qc = op.length2() - r * r;
                btScalar disc = qb * qb - qa * qc;
                if (qa > btScalar(1e-12) && disc >= 0) {
                    btScalar hit = (-qb - std::sqrt(disc)) / qa;
                    btScalar along = (oa + d * hit).dot(axis);
                    if (hit >= 0 && hit <= max && along >= 0 && along <= len) {
                        s = hit;
                        btVector3 p = o + d * hit;
                        normal = (p - (a + axis * along)).safeNormalize();
                        found = true;
                    }
                }
            }
            // The end caps.
            for (const btVector3* end : {&a, &b}) {
                btScalar hit;
                // A hit on the half of an end sphere buried in the capsule comes after the ray has
                // already entered elsewhere, so keeping the nearest discards it.
                if (RaySphere(o, d, found ? s : max, *end, r, hit) && (!found || hit < s)) {
                    s = hit;
                    normal = (o + d * hit - *end).safeNormalize();
                    found = true;
                }
            }
            return found;
        }
        default:
            break;
    }
    return false;
}

}  // namespace platform::physics_detail
