/*
 * Builds the triangles of six named shapes and hands out one shared mesh for equal parameters. Box
 * and plane are written face by face; the round shapes are a profile line that Revolve turns about
 * +y, and all of them go through Builder, which gives every face its own vertices. Shared looks in
 * its cache by ShapeParams::Key and calls Build on a miss. UnitShape takes the size out of the
 * parameters, so that many sizes lead to one key. The cache has no lock, so callers must stay on
 * one thread.
 */
#include "platform/render/MeshShapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

namespace platform {
namespace {

// `pos`, `nrm` and `uv` grow in step, one entry per vertex, and `tri` indexes them. Finish moves
// the arrays out, so one Builder makes one mesh.
struct Builder {
    std::vector<Vec3> pos;
    std::vector<Vec3> nrm;
    std::vector<Vec2> uv;
    std::vector<uint32_t> tri;

    // A flat or smooth polygon (3 or 4 corners) whose front must face `outward`; the winding is
    // turned round when the corners were given the other way.
    void Face(std::initializer_list<Vec3> corners, std::initializer_list<Vec3> normals,
              std::initializer_list<Vec2> uvs, Vec3 outward) {
        std::vector<Vec3> p(corners), n(normals);
        std::vector<Vec2> t(uvs);
        // For four corners the cross products of both halves are added, so that a quad with one
        // collapsed half still has a direction.
        Vec3 face = glm::cross(p[1] - p[0], p[2] - p[0]);
        if (p.size() == 4) face += glm::cross(p[2] - p[0], p[3] - p[0]);
        if (glm::length(face) < 1e-12f) return;  // degenerate: nothing to draw
        if (glm::dot(face, outward) < 0) {
            // All three lists turn together, so that each corner keeps its own normal and texture
            // coordinate; an empty normal list stays empty.
            std::reverse(p.begin(), p.end());
            std::reverse(n.begin(), n.end());
            std::reverse(t.begin(), t.end());
            face = -face;
        }
        Vec3 flat = glm::normalize(face);
        uint32_t base = static_cast<uint32_t>(pos.size());
        for (size_t i = 0; i < p.size(); ++i) {
            pos.push_back(p[i]);
            nrm.push_back(n.empty() ? flat : n[i]);
            uv.push_back(t[i]);
        }
        // A quad is cut from corner 0 to corner 2: with base 8 the triangles are 8, 9, 10 and 8,
        // 10, 11.
        tri.insert(tri.end(), {base, base + 1, base + 2});
        if (p.size() == 4) tri.insert(tri.end(), {base, base + 2, base + 3});
    }

    std::shared_ptr<Mesh> Finish(const std::string& name, Vec3 center) {
        for (Vec3& p : pos) p += center;
        auto m = std::make_shared<Mesh>(name);
        m->SetVertices(std::move(pos));
        m->SetNormals(std::move(nrm));
        m->SetUVs(std::move(uv));
        m->SetTriangles(std::move(tri));
        return m;
    }
};

void Box(Builder& b, Vec3 size) {
    Vec3 h = glm::abs(size) * 0.5f;
    // For each axis and side: the face's outward axis and two in-plane axes.
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        // The in-plane axes follow the face's axis in a circle: for a = 1 they are z and x. With a
        // size of (1, 2, 1), h[1] is 1 and the two faces lie at y = 1 and y = -1.
        Vec3 n = axes[a], u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
        for (float s : {1.0f, -1.0f}) {
            Vec3 c = n * s * h[a];
            Vec3 du = u * h[(a + 1) % 3], dv = v * h[(a + 2) % 3];
            b.Face({c - du - dv, c + du - dv, c + du + dv, c - du + dv}, {},
                   {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, n * s);
        }
    }
}

void Plane(Builder& b, Vec3 size) {
    // size.y plays no part. There is one face, looking up +y, so its underside shows only with a
    // double-sided material.
    float hx = std::abs(size.x) * 0.5f, hz = std::abs(size.z) * 0.5f;
    b.Face({{-hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}}, {}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}},
           {0, 1, 0});
}

// A surface of revolution about +y: `profile` runs from the bottom to the top along the outside,
// as (distance from the axis, height) pairs.
void Revolve(Builder& b, const std::vector<Vec2>& profile, int segments, bool smooth) {
    // The profile needs at least two points; the count is unsigned and would wrap for an empty
    // one.
    const size_t edges = profile.size() - 1;
    std::vector<Vec2> edgeNormal(edges, Vec2(0));
    std::vector<float> along(profile.size(), 0);
    for (size_t e = 0; e < edges; ++e) {
        Vec2 d = profile[e + 1] - profile[e];
        float len = glm::length(d);
        // Length walked along the profile up to each point, from which the vertical texture
        // coordinate is taken.
        along[e + 1] = along[e] + len;
        // The edge turned by a quarter: a rising edge (0, 1) gives (1, 0), away from the axis. An
        // edge of no length keeps a zero normal, which the length tests against 0.5 below
        // recognise.
        if (len > 1e-9f) edgeNormal[e] = Vec2(d.y, -d.x) / len;
    }
    const float total = std::max(along.back(), 1e-9f);
    // Smooth corners only where neighbouring edges meet at a gentle angle (a cylinder keeps sharp rims).
    auto normalAt = [&](size_t e, size_t k) {
        // Works in the profile's plane: the normal of edge `e` at its end point `k`, where k is e
        // or e + 1. Flat shapes keep the edge's own normal.
        Vec2 n = edgeNormal[e];
        if (!smooth) return n;
        // A pole of a rounded end looks straight along the axis.
        if (profile[k].x < 1e-7f && std::abs(n.y) > std::cos(50.0f * math::kDeg2Rad)) return Vec2(0, n.y > 0 ? 1 : -1);
        // The nearest edge of some length on the other side of profile point k.
        Vec2 m(0);
        // At the start point the neighbour is looked for below, at the end point above, stepping
        // over edges of no length such as the missing side of a capsule that is no taller than its
        // two caps.
        if (k == e) {
            // The test comes before the decrement, so the unsigned index visits e - 1 down to 0
            // and stops.
            for (size_t o = e; o-- > 0;)
                if (glm::length(edgeNormal[o]) > 0.5f) {
                    m = edgeNormal[o];
                    break;
                }
        } else {
            for (size_t o = e + 1; o < edges; ++o)
                if (glm::length(edgeNormal[o]) > 0.5f) {
                    m = edgeNormal[o];
                    break;
                }
        }
        // The limit is cos 50 degrees, about 0.64. A cylinder's rim has a dot product of 0 and
        // stays sharp; a sphere of 6 rings turns 30 degrees per edge, 0.87, and is smoothed.
        if (glm::length(m) < 0.5f || glm::dot(n, m) < std::cos(50.0f * math::kDeg2Rad)) return n;
        return glm::normalize(n + m);
    };
    // Angle 0 points along +z and a quarter turn along +x; points and normals must use the same
    // rule.
    auto at = [](Vec2 p, float a) { return Vec3(p.x * std::sin(a), p.y, p.x * std::cos(a)); };
    auto dir3 = [](Vec2 n, float a) { return Vec3(n.x * std::sin(a), n.y, n.x * std::cos(a)); };

    for (size_t e = 0; e < edges; ++e) {
        if (glm::length(edgeNormal[e]) < 0.5f) continue;  // zero-length edge
        Vec2 p0 = profile[e], p1 = profile[e + 1];
        // v is 1 at the bottom and 0 at the top. For a cylinder of radius 0.5 and height 1 the
        // edges are 0.5, 1 and 0.5 long, so its side runs from 0.75 to 0.25.
        float v0 = 1 - along[e] / total, v1 = 1 - along[e + 1] / total;
        Vec2 n0 = normalAt(e, e), n1 = normalAt(e, e + 1);
        for (int j = 0; j < segments; ++j) {
            float a0 = 2 * math::kPi * j / segments, a1 = 2 * math::kPi * (j + 1) / segments;
            float am = 0.5f * (a0 + a1);
            float u0 = static_cast<float>(j) / segments, u1 = static_cast<float>(j + 1) / segments;
            // Taken from the unsmoothed edge normal at the middle of the side, so that the winding
            // does not depend on the shading.
            Vec3 outward = dir3(edgeNormal[e], am);
            // A quad here would have two corners in one place. The pole takes the middle angle and
            // the middle u of its side instead.
            if (p0.x < 1e-7f) {  // a pole at the start of the edge: one triangle
                if (smooth)
                    b.Face({at(p0, am), at(p1, a1), at(p1, a0)}, {dir3(n0, am), dir3(n1, a1), dir3(n1, a0)},
                           {{0.5f * (u0 + u1), v0}, {u1, v1}, {u0, v1}}, outward);
                else
                    b.Face({at(p0, am), at(p1, a1), at(p1, a0)}, {}, {{0.5f * (u0 + u1), v0}, {u1, v1}, {u0, v1}},
                           outward);
            } else if (p1.x < 1e-7f) {  // a pole at the end
                if (smooth)
                    b.Face({at(p0, a0), at(p0, a1), at(p1, am)}, {dir3(n0, a0), dir3(n0, a1), dir3(n1, am)},
                           {{u0, v0}, {u1, v0}, {0.5f * (u0 + u1), v1}}, outward);
                else
                    b.Face({at(p0, a0), at(p0, a1), at(p1, am)}, {}, {{u0, v0}, {u1, v0}, {0.5f * (u0 + u1), v1}},
                           outward);
            } else if (smooth) {
                b.Face({at(p0, a0), at(p0, a1), at(p1, a1), at(p1, a0)},
                       {dir3(n0, a0), dir3(n0, a1), dir3(n1, a1), dir3(n1, a0)},
                       {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}, outward);
            } else {
                b.Face({at(p0, a0), at(p0, a1), at(p1, a1), at(p1, a0)}, {}, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}},
                       outward);
            }
        }
    }
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

std::string ShapeParams::Key() const {
    std::ostringstream s;
    s << shape;
    // Parameters that do not shape the mesh stay out of the key: boxes that differ in segments or
    // smoothness share a mesh, as do spheres that differ in height.
    if (shape == "box" || shape == "plane") {
        s << " size " << size.x << ',' << size.y << ',' << size.z;
    } else {
        s << " r " << radius;
        if (shape != "sphere") s << " h " << height;
        // Clamped as in Build, so that 200 and 96 segments, which build the same mesh, also get
        // the same key.
        s << " seg " << std::clamp(segments, shapes::kMinSegments, shapes::kMaxSegments) << (smooth ? " smooth" : "");
    }
    if (center != Vec3(0)) s << " at " << center.x << ',' << center.y << ',' << center.z;
    return s.str();
}

namespace shapes {

std::shared_ptr<Mesh> Build(const ShapeParams& p, std::string& error) {
    if (!Finite(p.size) || !Finite(p.center) || !std::isfinite(p.radius) || !std::isfinite(p.height)) {
        error = "shape '" + p.shape + "' has a size that is not a number";
        return nullptr;
    }
    const int seg = std::clamp(p.segments, kMinSegments, kMaxSegments);
    // Negative sizes count by their magnitude, so a radius of -0.5 builds the same cylinder as
    // 0.5.
    const float r = std::abs(p.radius), h = std::abs(p.height);
    Builder b;
    if (p.shape == "box") {
        Box(b, p.size);
    } else if (p.shape == "plane") {
        Plane(b, p.size);
    } else if (p.shape == "cylinder") {
        // Bottom centre, bottom rim, top rim, top centre: the end edges become the caps. The order
        // from bottom to top is what makes Revolve's normals point outward.
        Revolve(b, {{0, -h / 2}, {r, -h / 2}, {r, h / 2}, {0, h / 2}}, seg, p.smooth);
    } else if (p.shape == "cone") {
        Revolve(b, {{0, -h / 2}, {r, -h / 2}, {0, h / 2}}, seg, p.smooth);
    } else if (p.shape == "sphere" || p.shape == "capsule") {
        const bool capsule = p.shape == "capsule";
        // The height includes both caps: radius 0.5 and height 2 leave a straight part of 1. A
        // height below the diameter leaves 0, and the capsule is then a sphere of that radius.
        const float straight = capsule ? std::max(0.0f, h - 2 * r) : 0;
        // With 12 segments a capsule gets 3 rings per half and a sphere 6 from pole to pole; the
        // minimums keep low counts from losing their volume.
        const int rings = capsule ? std::max(1, seg / 4) : std::max(2, seg / 2);  // per hemisphere for capsules
        std::vector<Vec2> profile;
        if (capsule) {
            for (int i = 0; i <= rings; ++i) {
                float phi = 0.5f * math::kPi * i / rings;
                profile.push_back({r * std::sin(phi), -straight / 2 - r * std::cos(phi)});
            }
            // The upper half starts at the full radius where the lower one ended, and the edge
            // between those two points is the straight side.
            for (int i = 0; i <= rings; ++i) {
                float phi = 0.5f * math::kPi + 0.5f * math::kPi * i / rings;
                profile.push_back({r * std::sin(phi), straight / 2 - r * std::cos(phi)});
            }
        } else {
            for (int i = 0; i <= rings; ++i) {
                float phi = math::kPi * i / rings;
                profile.push_back({r * std::sin(phi), -r * std::cos(phi)});
            }
        }
        Revolve(b, profile, seg, p.smooth);
    } else {
        error = "unknown shape '" + p.shape + "' (box, cylinder, cone, sphere, capsule or plane)";
        return nullptr;
    }
    return b.Finish(p.shape, p.center);
}

std::shared_ptr<Mesh> Shared(const ShapeParams& p, std::string& error) {
    // Weak pointers: the cache keeps no mesh alive. Once the last holder lets go, the next request
    // builds the mesh again and overwrites the entry.
    static std::map<std::string, std::weak_ptr<Mesh>> cache;
    std::string key = p.Key();
    if (auto it = cache.find(key); it != cache.end())
        if (auto m = it->second.lock()) return m;
    auto m = Build(p, error);
    // A failed build is not remembered, so each call with bad parameters fills in `error` anew.
    if (m) cache[key] = m;
    // Forget entries nobody holds any more, now and then.
    if (cache.size() > 64)
        for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
    return m;
}

bool UnitShape(const ShapeParams& p, ShapeParams& unit, Mat4& toShape) {
    if (!Finite(p.size) || !Finite(p.center) || !std::isfinite(p.radius) || !std::isfinite(p.height)) return false;
    constexpr float kLeast = 1e-6f;
    Vec3 scale;
    const float r = std::abs(p.radius), h = std::abs(p.height);
    if (p.shape == "box") {
        scale = glm::abs(p.size);
    } else if (p.shape == "plane") {
        // A plane has no thickness; 1 for y keeps the matrix invertible and passes the test
        // against kLeast below.
        scale = Vec3(std::abs(p.size.x), 1, std::abs(p.size.z));
    } else if (p.shape == "cylinder" || (p.shape == "cone" && !p.smooth)) {
        // The unit radius is 0.5, so the sideways scale is the diameter: radius 0.25 and height
        // 0.5 give (0.5, 0.5, 0.5).
        scale = Vec3(2 * r, h, 2 * r);
    } else if (p.shape == "sphere") {
        scale = Vec3(2 * r);
    } else {
        return false;
    }
    if (scale.x < kLeast || scale.y < kLeast || scale.z < kLeast) return false;
    // The centre stays at its default of zero, because the matrix carries it; left in, it would be
    // applied twice and would split the shared key.
    unit = ShapeParams{};
    unit.shape = p.shape;
    unit.size = Vec3(1);
    unit.radius = 0.5f;
    unit.height = 1;
    // Segments and smoothness change the triangles or normals themselves, which no scaling can
    // make up for.
    unit.segments = p.segments;
    unit.smooth = p.smooth;
    // Scales first, then moves: with scale 2 and centre 1, a point at x = 0.5 lands at 0.5 * 2 + 1
    // = 2.
    toShape = glm::scale(glm::translate(Mat4(1), p.center), scale);
    return true;
}

}  // namespace shapes
}  // namespace platform
