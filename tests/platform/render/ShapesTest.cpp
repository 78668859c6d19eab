// The procedural shapes: outward-facing, closed where they should be, the asked-for size.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshShapes.h"

using namespace platform;

namespace {

// Checks mesh geometry by measuring it rather than comparing stored vertices: winding, normals,
// area and bounds are worked out from the triangles that the parameters produce. Later tests cover
// reuse, where equal parameters give the same mesh object and differently sized shapes share a
// unit mesh placed by a matrix. The last ones drive the same shapes through MeshFilter, whose
// answer has to follow its fields. A failed build is reported here but still returned as null, so
// callers that go on to use the mesh depend on the build succeeding.
std::shared_ptr<Mesh> Make(ShapeParams p) {
    std::string err;
    auto m = shapes::Build(p, err);
    EXPECT_TRUE(m) << p.Key() << ": " << err;
    return m;
}

// Size and centre keep their defaults, which is why boxes, planes and off-centre shapes are filled
// in by hand.
ShapeParams P(const char* shape, float radius, float height, int segments, bool smooth = false) {
    ShapeParams p;
    p.shape = shape;
    p.radius = radius;
    p.height = height;
    p.segments = segments;
    p.smooth = smooth;
    return p;
}

float Area(const Mesh& m) {
    float a = 0;
    const auto& v = m.vertices();
    const auto& t = m.triangles();
    // Half the cross product's length is a triangle's area: legs of 1 and 2 at a right angle give
    // 1. Winding has no effect, and a surface present twice counts twice.
    for (size_t i = 0; i < t.size(); i += 3) a += 0.5f * glm::length(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]));
    return a;
}

TEST(Shapes, EveryTriangleFacesOutwardAndItsNormalsAgree) {
    std::vector<ShapeParams> all;
    for (bool smooth : {false, true}) {
        all.push_back(P("cylinder", 0.5f, 2, 8, smooth));
        all.push_back(P("cone", 0.7f, 1.5f, 7, smooth));
        all.push_back(P("sphere", 1, 0, 12, smooth));
        all.push_back(P("capsule", 0.4f, 2, 12, smooth));
        all.push_back(P("capsule", 0.5f, 0.5f, 8, smooth));  // shorter than its width: a sphere
    }
    ShapeParams box;
    box.shape = "box";
    box.size = {1, 2, 3};
    all.push_back(box);
    // The plane is left out: centred on the origin it would give a dot product of 0 in the outward
    // check below.
    for (const ShapeParams& p : all) {
        auto m = Make(p);
        ASSERT_TRUE(m);
        ASSERT_GT(m->triangleCount(), 0u);
        const auto& v = m->vertices();
        const auto& n = m->normals();
        const auto& t = m->triangles();
        ASSERT_EQ(n.size(), v.size());
        ASSERT_EQ(m->uvs().size(), v.size());
        for (size_t i = 0; i < t.size(); i += 3) {
            Vec3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
            Vec3 face = glm::normalize(glm::cross(b - a, c - a));
            Vec3 centroid = (a + b + c) / 3.0f;
            // These shapes are convex and centred on the origin, so an outward normal has a
            // positive dot product with the triangle's centre. A shape with an offset centre could
            // fail this without being wrong.
            ASSERT_GT(glm::dot(face, centroid), 0) << p.Key() << " triangle " << i / 3 << " faces inward";
            for (size_t k = 0; k < 3; ++k) {
                float agree = glm::dot(face, n[t[i + k]]);
                // Smooth normals may lean away from the face, but by less than 60 degrees, whose
                // cosine is 0.5.
                if (p.smooth)
                    ASSERT_GT(agree, 0.5f) << p.Key();
                else
                    ASSERT_NEAR(agree, 1, 1e-4f) << p.Key() << ": flat shading has the face's own normal";
            }
        }
    }
}

TEST(Shapes, SurfaceAreasMatchTheRoundShapesTheyStandFor) {
    // With many sides the faceted surface comes close to the smooth one: a missing cap or a doubled
    // band shows as a wrong area.
    const float pi = math::kPi;
    // Expected areas come from the textbook formulas. The cone's slant is sqrt(1 + 4), and the
    // capsule's height of 3 includes its round ends, so with a radius of 0.5 the straight part is
    // 2 long: pi for the ends plus 2 pi for the side.
    struct Case {
        ShapeParams p;
        float area;
    } cases[] = {
        {P("cylinder", 0.5f, 2, 96), 2 * pi * 0.5f * 2 + 2 * pi * 0.25f},
        {P("cone", 1, 2, 96), pi * 1 * (1 + std::sqrt(5.0f))},
        {P("sphere", 1, 0, 96), 4 * pi},
        {P("capsule", 0.5f, 3, 96), 4 * pi * 0.25f + 2 * pi * 0.5f * 2},
    };
    // One percent leaves room for the facets yet still catches a lost cap: on this cylinder one
    // cap is 0.25 pi of 2.5 pi, a tenth of the whole.
    for (const Case& c : cases) EXPECT_NEAR(Area(*Make(c.p)), c.area, c.area * 0.01f) << c.p.Key();
    ShapeParams box;
    box.shape = "box";
    box.size = {1, 2, 3};
    EXPECT_NEAR(Area(*Make(box)), 2 * (2 + 3 + 6), 1e-4f);
}

TEST(Shapes, BoundsFollowTheSizeAndTheCentre) {
    // The segment counts are multiples of four so that corners fall on both the x and z axes and
    // the bounds reach the full radius. The second capsule is lower than its width, so its bounds
    // are those of a sphere of radius 0.5.
    struct Case {
        ShapeParams p;
        Vec3 lo, hi;
    } cases[] = {
        {P("cylinder", 0.5f, 2, 4), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {P("cone", 1, 3, 4), {-1, -1.5f, -1}, {1, 1.5f, 1}},
        {P("capsule", 0.5f, 3, 8), {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
        {P("capsule", 0.5f, 0.2f, 8), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {P("sphere", 2, 0, 8), {-2, -2, -2}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        auto m = Make(c.p);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m->boundsMin()[i], c.lo[i], 1e-4f) << c.p.Key() << " axis " << i;
            EXPECT_NEAR(m->boundsMax()[i], c.hi[i], 1e-4f) << c.p.Key() << " axis " << i;
        }
    }
    ShapeParams plane;
    plane.shape = "plane";
    // The y size of 9 has no effect on a plane. Its bounds are flat at the centre's height, y = 1.
    plane.size = {4, 9, 2};
    plane.center = {0, 1, 0};
    auto m = Make(plane);
    EXPECT_EQ(m->boundsMin(), Vec3(-2, 1, -1));
    EXPECT_EQ(m->boundsMax(), Vec3(2, 1, 1));
    EXPECT_EQ(m->normals()[0], Vec3(0, 1, 0));
}

TEST(Shapes, SegmentsAreKeptWithinBounds) {
    // A cylinder of n sides has 2n side triangles and n in each cap.
    EXPECT_EQ(Make(P("cylinder", 1, 1, 1))->triangleCount(), 4u * shapes::kMinSegments);
    EXPECT_EQ(Make(P("cylinder", 1, 1, -5))->triangleCount(), 4u * shapes::kMinSegments);
    EXPECT_EQ(Make(P("cylinder", 1, 1, 100000))->triangleCount(), 4u * shapes::kMaxSegments);
    // Negative sizes are taken as their length rather than turning the shape inside out.
    EXPECT_NEAR(Area(*Make(P("cylinder", -0.5f, -2, 96))), Area(*Make(P("cylinder", 0.5f, 2, 96))), 1e-3f);
}

TEST(Shapes, UnknownShapesAndSizesThatAreNotNumbersAreRefused) {
    std::string err;
    EXPECT_FALSE(shapes::Build(P("torus", 1, 1, 8), err));
    EXPECT_NE(err.find("torus"), std::string::npos);
    EXPECT_NE(err.find("cylinder"), std::string::npos);  // names what there is
    // Emptied so that the next check can only match the new message.
    err.clear();
    EXPECT_FALSE(shapes::Build(P("sphere", std::nanf(""), 1, 8), err));
    EXPECT_NE(err.find("not a number"), std::string::npos);
}

// Comparing the shared pointers compares addresses, so this asks for the same object and not
// merely equal contents.
TEST(Shapes, EqualParametersShareOneMesh) {
    std::string err;
    auto a = shapes::Shared(P("cone", 1, 2, 8), err);
    auto b = shapes::Shared(P("cone", 1, 2, 8), err);
    auto c = shapes::Shared(P("cone", 1, 2, 9), err);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Segments beyond the bounds are the same mesh as at the bound.
    EXPECT_EQ(shapes::Shared(P("cone", 1, 2, 500), err), shapes::Shared(P("cone", 1, 2, shapes::kMaxSegments), err));
}

// A shape drawn as its kind's unit mesh under its matrix is where the shape itself is, lit the same.
TEST(Shapes, UnitShapesCarriedByTheirMatrixAreTheShapesThemselves) {
    ShapeParams box;
    box.shape = "box";
    box.size = {0.3f, 2, 5};
    box.center = {1, -2, 0.5f};
    ShapeParams plane;
    plane.shape = "plane";
    // A y size of 0 is allowed for a plane, but its matrix must still have a y scale other than 0,
    // as the normal matrix below needs its inverse.
    plane.size = {160, 0, 40};
    ShapeParams sphere = P("sphere", 0.7f, 0, 8);
    sphere.center = {0, 0.7f, 0};
    const ShapeParams shapes[] = {box, plane, P("cylinder", 0.2f, 0.45f, 7), P("cone", 0.9f, 1.8f, 8),
                                  P("cylinder", 0.3f, 2, 12, true), sphere, P("sphere", 2, 0, 10, true)};
    for (const ShapeParams& p : shapes) {
        ShapeParams unit;
        Mat4 toShape;
        // The local array is also called shapes, but a name before :: is looked up only among
        // namespaces and types, so this still reaches the namespace.
        ASSERT_TRUE(shapes::UnitShape(p, unit, toShape)) << p.Key();
        auto real = Make(p), scaled = Make(unit);
        ASSERT_EQ(real->vertexCount(), scaled->vertexCount()) << p.Key();
        // Normals need the inverse transpose when the scale is uneven. Doubling y turns a slope
        // along (1, -1) into (1, -2); its normal (1, 1) must become (1, 0.5), where the plain
        // matrix would give (1, 2).
        const Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(toShape)));
        // Vertices are compared by index, so the unit mesh must list them in the same order as the
        // real one.
        for (size_t i = 0; i < real->vertexCount(); ++i) {
            const Vec3 at = Vec3(toShape * Vec4(scaled->vertices()[i], 1));
            const Vec3 n = glm::normalize(normalMatrix * scaled->normals()[i]);
            EXPECT_LT(glm::length(at - real->vertices()[i]), 1e-4f) << p.Key() << " vertex " << i;
            EXPECT_GT(glm::dot(n, real->normals()[i]), 0.9999f) << p.Key() << " normal " << i;
        }
    }
    // Of two sizes of one kind, one unit mesh.
    ShapeParams a, b;
    Mat4 m;
    ASSERT_TRUE(shapes::UnitShape(P("cylinder", 0.2f, 0.45f, 7), a, m));
    ASSERT_TRUE(shapes::UnitShape(P("cylinder", 0.5f, 3, 7), b, m));
    EXPECT_EQ(a.Key(), b.Key());
}

// Stretching a capsule would turn its round ends into ellipsoids, and a size of 0 would give a
// matrix with no inverse.
TEST(Shapes, ShapesThatDoNotScaleIntoEachOtherHaveNoUnitShape) {
    ShapeParams flat;
    flat.shape = "box";
    flat.size = {1, 0, 1};
    ShapeParams unit;
    Mat4 m;
    for (const ShapeParams& p : {P("capsule", 0.4f, 2, 10), P("cone", 0.7f, 1.5f, 7, true), P("sphere", 0, 0, 8), flat})
        EXPECT_FALSE(shapes::UnitShape(p, unit, m)) << p.Key();
}

TEST(MeshFilterShapes, FollowsItsFieldsAndGivesWayToARunTimeMesh) {
    MeshFilter f;
    EXPECT_EQ(f.mesh(), nullptr);  // no shape
    f.shape = "sphere";
    f.radius = 1;
    // Holding on to the first mesh keeps its address from being reused, so the pointer comparison
    // below means something.
    auto first = f.mesh();
    ASSERT_TRUE(first);
    EXPECT_EQ(f.mesh(), first);  // not rebuilt while nothing changes
    f.radius = 2;
    auto second = f.mesh();
    ASSERT_TRUE(second);
    EXPECT_NEAR(second->boundsMax().y, 2, 1e-4f);

    auto own = std::make_shared<Mesh>("own");
    f.SetMesh(own);
    EXPECT_EQ(f.mesh(), own);
    // Clearing the run-time mesh brings back the one from the fields, still the mesh of radius 2.
    f.SetMesh(nullptr);
    EXPECT_EQ(f.mesh(), second);
}

TEST(MeshFilterShapes, ShapesOfOneKindShareTheirUnitMeshAndOthersDrawThemselves) {
    MeshFilter thin, thick, capsule;
    thin.shape = thick.shape = "cylinder";
    thin.segments = thick.segments = 7;
    thin.radius = 0.2f;
    thick.radius = 0.6f;
    thick.height = 3;
    capsule.shape = "capsule";
    Mat4 a, b, c;
    auto ua = thin.UnitMesh(a), ub = thick.UnitMesh(b);
    EXPECT_EQ(ua, ub);
    // The unit cylinder is 1 across and 1 high, so the x scale is twice the radius, 2 * 0.2, and
    // the y scale is the height itself.
    EXPECT_NEAR(a[0][0], 0.4f, 1e-6f);
    EXPECT_NEAR(b[1][1], 3.0f, 1e-6f);
    // With no unit shape for a capsule, UnitMesh hands back the filter's own mesh and an identity
    // matrix.
    EXPECT_EQ(capsule.UnitMesh(c), capsule.mesh());
    EXPECT_EQ(c, Mat4(1));
    // A field changed afterwards is followed, and a run-time mesh is drawn as it is.
    thin.radius = 0.6f;
    thin.height = 3;
    thin.UnitMesh(a);
    EXPECT_EQ(a, b);
    auto own = std::make_shared<Mesh>("own");
    thin.SetMesh(own);
    // The matrix still holds the cylinder's scale at this point, so the identity below shows that
    // UnitMesh overwrites it.
    EXPECT_EQ(thin.UnitMesh(a), own);
    EXPECT_EQ(a, Mat4(1));
}

TEST(MeshFilterShapes, AnUnknownShapeIsLoggedOnceAndDrawsNothing) {
    MeshFilter f;
    f.shape = "blob";
    // In place before the first call to mesh(), the one expected to log. The second call must
    // return null again without another message.
    LogCapture log;
    EXPECT_EQ(f.mesh(), nullptr);
    EXPECT_EQ(f.mesh(), nullptr);
    EXPECT_EQ(log.Count("unknown shape 'blob'"), 1);
}

}  // namespace
