// What a player sees of the running game, as plain values read once a frame: the phase, the result
// screen's button, the lumberjack and what he carries, the ship and the ladder, the standing trees,
// the loose wood, the net traps, the nets that stand in his way and the beasts with their view
// cones and patrols. A driver above the
// game (the autopilot) reads it and touches nothing but the controls: the objects it names are
// handed out read-only, and the game's own classes never show through.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Object.h"
#include "platform/scene/SceneObject.h"
#include "state/GamePhase.h"

struct GameView {
    using Thing = platform::Ref<const platform::SceneObject>;

    struct Lumberjack {
        Thing object;
        platform::Vec3 position{0};
        platform::Vec3 forward{0, 0, 1};
        int carried = 0;    // pieces stacked on his back
        int collected = 0;  // pieces collected in the level so far
        int need = 0;       // pieces the level needs in all (the ship's and the ladder's)
        // Answers the stick: not dead, not rowing away, not climbing.
        bool free = false;
    };
    struct Target {
        Thing object;
        platform::Vec3 position{0};
        int left = 0;  // pieces it still lacks
        bool complete = false;
        // Its trigger volume, where he stands to hand the wood in (a box), if it has one.
        std::optional<platform::ColliderGeometry> trigger;
        // The ladder's foot (where the climb starts), if it has one.
        std::optional<platform::Vec3> foot;
    };
    struct Tree {
        Thing object;
        platform::Vec3 position{0};
        int sections = 0;  // trunk sections still standing
    };
    struct Piece {
        Thing object;
        platform::Vec3 position{0};
    };
    struct Trap {
        Thing object;
        platform::Vec3 position{0};
        bool armed = false;  // he has stepped on it
        // It would catch a beast now: on, grown back in and holding none.
        bool ready = false;
    };
    enum class Mode { Patrol, Alert, Chase, Held, Done };
    struct Eyes {
        float viewRadius = 5;  // metres
        float viewAngle = 90;  // full opening, degrees
        platform::LayerMask obstacles = 0;
        platform::Vec3 offset{0};  // the sensor, in the beast's own space
    };
    struct Beast {
        Thing object;
        platform::Vec3 position{0};
        platform::Vec3 forward{0, 0, 1};
        Mode mode = Mode::Patrol;
        std::optional<Eyes> eyes;
        std::vector<platform::Vec3> patrol;  // the waypoints, in walking order
        int heading = 0;                     // the waypoint it walks to (as the beast counts it)
        float speed = 2;                     // metres a second
        float turnRate = 300;                // degrees a second
        float holdSeconds = 10;              // how long a net holds it
        float alertLeft = 0;                 // seconds of its alert still to come
    };

    // A game controller runs (the play scene is up).
    bool running = false;
    GamePhase phase = GamePhase::Prepare;
    // The result screen shows; its next (won) or retry (lost) button, where it is on the screen, while
    // that button is there to press.
    bool resultShown = false;
    std::optional<platform::Vec2> resultButton;

    std::optional<Lumberjack> lumberjack;
    std::optional<Target> ship, ladder;
    // Standing trees, loose pieces (not flying), the traps and the beasts, all of the level.
    std::vector<Tree> trees;
    std::vector<Piece> pieces;
    std::vector<Trap> traps;
    std::vector<Beast> beasts;
    // What stops him that the ground's obstacles do not: the standing nets of armed traps and the
    // nets over held beasts, while they stand in his way.
    std::vector<platform::ColliderGeometry> blocks;

    // Reads the running game into `view` (its lists keep their storage from frame to frame).
    static void Read(GameView& view);

private:
    // The reading's working lists, kept for their storage.
    std::vector<platform::SceneObject*> tagged_;
    std::vector<class TrapNet*> trapNets_;
    std::vector<class BeastBase*> beastBases_;
    std::vector<class NetBlock*> netBlocks_;
};
