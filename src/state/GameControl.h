// The game controller as the pieces of a level see it: the phase, the level being played, the stick,
// the level's result and whether play is paused, and the operations that end, pause, leave or replay
// the level. The play scene's GameManager is the one controller; the world and the interface reach it
// only through this, so that they never depend on the floor above them.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Object.h"
#include "state/GamePhase.h"
#include "state/Joystick.h"

class GameControl : public platform::Behaviour {
public:
    // The controller of the running level, or empty (the boot scene, scenes made in tests).
    static GameControl* Current() { return current_.get(); }

    GamePhase gp = GamePhase::Prepare;
    int curLevel = 1;   // the level number played
    int datalevel = 1;  // the layout it plays (LevelPlan: past the last layout, layouts 4 on in turn)
    float beastPace = 1;  // how much quicker the level's beasts are than their layout has them
    Joystick joystick;

    float GetRockerValue() const { return joystick.m_fRockerValue; }
    platform::Vec2 GetRockerDirection() const { return joystick.m_vRockerDirection; }
    // The stick steers the lumberjack now: it is held and the level is in play.
    bool IsSteering() const { return joystick.m_bStickHeld && gp == GamePhase::Play; }

    // Decides the level's result the moment it is known: won when the ship is complete, lost when
    // the lumberjack is bitten. A decided result stands: true only for the first call. From then on
    // beasts leave the lumberjack alone; a win is kept at once (ResultDecided).
    bool DecideResult(bool won);
    bool IsResultDecided() const { return resultState_ != ResultState::Open; }
    bool IsResultShown() const { return resultShown_; }
    // Play is paused while the settings screen is open: game time stops (nothing moves, no timer
    // runs) and the joystick is let go. The settings screen sets it as it opens and closes.
    bool IsPaused() const { return paused_; }

    // The escape has begun: input is no longer read.
    virtual void GameOver() = 0;
    // Shows the level's result once: later calls change nothing. The result shown is the one that
    // was decided (DecideResult) when there is one. From then on the level holds still behind the
    // result screen (game time stops; the screen's coin flight runs in real time).
    virtual void ShowResult(bool isSuccess = true) = 0;
    virtual void SetPaused(bool on) = 0;
    // Flies `count` coins from `startPos` to the money icon, then adds `amount` money. A `kept`
    // amount is in the money already (a won level's reward, saved with the win): the flight only
    // shows it arriving.
    virtual void FlyCoins(int amount, int count, platform::Vec3 startPos, bool kept = false) = 0;
    virtual void NextLevel() = 0;
    virtual void ReloadLevel() = 0;

protected:
    // The result has just been decided, in the frame it was (a win's advance and reward are kept here).
    virtual void ResultDecided(bool /*won*/) {}

    // The one controller of the run: the first to be made while none is running.
    static void TakeOver(GameControl* control) { current_ = control; }

    enum class ResultState { Open, Won, Lost };
    ResultState resultState_ = ResultState::Open;
    bool resultShown_ = false;
    bool paused_ = false;

private:
    static inline platform::Ref<GameControl> current_;
};
