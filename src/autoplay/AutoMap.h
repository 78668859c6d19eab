// The autopilot's map of the ground: a navigation mesh of its own, built from the same walkable ground
// and obstacles as the beasts' (so reading it never changes when the beasts plan) and the nets that
// stop him and not them, with the lumberjack's size, and rebuilt when trees fall or grow. It finds his ways, tells what is reachable
// on his own ground, and where to step off a plateau.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/InlineVector.h"
#include "platform/core/Math.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavPrebuild.h"
#include "platform/physics/Collider.h"

class AutoMap {
public:
    // Rebuilds the mesh when the level's walkable ground or obstacles changed, or the shapes in
    // `blocks` that stop him besides them (the nets in his way): checked at most every half second
    // of game time, and at once when the number of blocks changes. A block that keeps within
    // kStill of where the map holds it has not moved (a standing net sways a little).
    void Update(double now, const std::vector<platform::ColliderGeometry>& blocks = {});
    // Called every frame of a level's opening, before he plays: once the ground has stood still
    // for a frame, its map is built ahead on another thread, so that the first Update finds it made.
    void Ahead();
    bool ready() const { return mesh_.ready(); }
    // How many times the mesh was built (or found kept) for new ground.
    int builds() const { return builds_; }

    // A way from `from` to `to` over the mesh; nothing when either end is off it. A goal that cannot
    // be reached gives the way to the nearest point that can (partial).
    struct Way {
        // From (on the mesh) to the end; a way is copied about as plans are weighed, and one of up
        // to 16 corners (the levels' ways have a handful) is copied without an allocation.
        platform::InlineVector<platform::Vec3, 16> corners;
        float length = 0;
        bool partial = false;
        // Where the way is after `metres` along it.
        platform::Vec3 At(float metres) const;
    };
    std::optional<Way> Find(platform::Vec3 from, platform::Vec3 to) const;
    // The nearest point of the mesh, within `reach` metres across and half a metre up or down.
    std::optional<platform::Vec3> Nearest(platform::Vec3 p, float reach = 1.5f) const;

    // The lumberjack's radius as the mesh keeps him from walls and trunks.
    static constexpr float kRadius = 0.35f;
    // Metres a block's shape may stray from where the map holds it before the map is built anew:
    // every corner of a box, both ends of a capsule's axis, a sphere's centre and the radius.
    static constexpr float kStill = 0.05f;
    // `now` keeps within `tolerance` metres of `held` (the same kind of shape).
    static bool StandsWithin(const platform::ColliderGeometry& now, const platform::ColliderGeometry& held, float tolerance);

private:
    // Answers kept for the mesh as it is: the very same question (bit for bit) gets the very same
    // answer, and he asks the same ones again and again while he stands still weighing where to go.
    // Each kind in a table of fixed size made once, so keeping an answer allocates nothing; the
    // table is forgotten whenever the mesh is rebuilt, and when it is half full.
    using Key = std::array<uint32_t, 6>;
    template <class Value>
    class Kept {
    public:
        // The kept answer to `key`, or nullptr.
        const Value* Find(const Key& key) const;
        void Keep(const Key& key, const Value& value);
        void Clear();

    private:
        struct Slot {
            Key key{};
            bool used = false;
            Value value{};
        };
        static constexpr size_t kSlots = 4096;  // a power of two
        std::vector<Slot> slots_;
        size_t used_ = 0;
    };
    void Forget() const;
    // The blocks' volumes after the ground's obstacles in the gathered geometry, and taken off again
    // (their storage kept in spare_).
    void AddBlocks(const std::vector<platform::ColliderGeometry>& blocks);
    void RemoveBlocks();
    // The settings of his map: the level's scanner's, with his radius and no margin at the edges.
    static platform::NavBuildSettings Settings();
    mutable Kept<std::optional<Way>> ways_;
    mutable Kept<std::optional<platform::Vec3>> nearest_;
    mutable platform::NavPath path_;  // the search's (kept for its storage)
    platform::NavGeometry geometry_;  // the ground as last gathered (kept for its storage)

    platform::NavMesh mesh_;
    double checkedAt_ = -1;
    double signature_ = 0;
    size_t groundObstacles_ = 0;  // the level's own obstacles at the last check, without the blocks
    // The map built ahead: the ground as last seen (kept for its storage), its signature, and the
    // signature of the ground last started.
    platform::NavGeometry ahead_;
    double aheadSignature_ = 0;
    double aheadStarted_ = 0;
    platform::NavPrebuild prebuild_;
    size_t blocks_ = 0;  // how many blocks the last check had
    std::vector<platform::ColliderGeometry> held_;  // the blocks as the mesh was built with them
    std::vector<platform::NavVolume> spare_;        // blocks' volumes put aside, for their storage
    bool built_ = false;
    int builds_ = 0;
};
