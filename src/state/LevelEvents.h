// The moments of a level that the floors above the world follow: the sounds and vibrations they
// bring, and the record of the attempt. The world raises them as they happen; the game's listener
// (installed by the controller's floor) plays the sounds, vibrates and keeps the record. Until one is
// installed nothing follows them.
#pragma once

class LevelEvents {
public:
    virtual ~LevelEvents() = default;

    // The listener of the run.
    static LevelEvents& Get() { return listener_ ? *listener_ : silent_; }
    // Installs the listener (nullptr: nobody listens).
    static void Listen(LevelEvents* listener) { listener_ = listener; }

    // An axe blow landed on a tree.
    virtual void TreeStruck() {}
    // A blow threw `pieces` wood pieces.
    virtual void WoodThrown(int /*pieces*/) {}
    // The ship took a piece (at most once in its sound's length).
    virtual void HandIn() {}
    // The lumberjack stepped on a net trap and armed it.
    virtual void TrapArmed() {}
    // A beast spotted the lumberjack (its first sighting of a search: it roars and is alerted).
    virtual void BeastSpotted() {}
    // A net caught a beast.
    virtual void BeastTrapped() {}
    // ...and that beast was after him (alerted by him or chasing him): he led it in.
    virtual void BeastLured() {}
    // A beast bit the lumberjack (every bite, the ones after the first too).
    virtual void Bitten() {}
    // The escape: he has got into the boat (the result is decided from here).
    virtual void Escaped() {}
    // He rows away: the level-passed jingle.
    virtual void RowingAway() {}

private:
    static inline LevelEvents* listener_ = nullptr;
    static LevelEvents silent_;
};

inline LevelEvents LevelEvents::silent_;
