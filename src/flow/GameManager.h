// The game controller of the play scene: the level being played and its phase, the start sequence,
// the joystick's receivers, pausing, the result, and the operations that end, advance or reload a
// level. It holds a part for each of its other concerns: the camera (LevelCamera), the saved
// progress (LevelProgress), the coin flight (CoinFlight) and the stick itself (Joystick); the world
// and the interface see it as their GameControl.
#pragma once

#include <memory>

#include "flow/UserInput.h"
#include "platform/core/Math.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Template.h"
#include "state/GameControl.h"
#include "state/GameData.h"

class SettingsUI;
class PlayUI;
class ResultUI;
class EndingUI;

class GameManager : public GameControl {
public:
    static inline platform::Ref<GameManager> instance;

    // A level chosen for this run of the program (--level N): played instead of the stored level,
    // and on through the next levels from it, while the stored level keeps the player's progress
    // (a win raises it as always, it never lowers it). 0: none chosen.
    static void ChooseLevel(int level) { chosenLevel = level > 0 ? level : 0; }
    static int ChosenLevel() { return chosenLevel; }

    platform::Ref<SettingsUI> settingsUI;
    platform::Ref<PlayUI> playUI;
    platform::Ref<ResultUI> resultUI;
    platform::Ref<EndingUI> endingUI;  // shown once the last layout's level is won
    std::shared_ptr<platform::Template> flyCoinPrefab;

    std::unique_ptr<UserInput> userInput;
    LevelData curLevelData;

    static void Declare(platform::Fields<GameManager>& f);

    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameStep() override;
    void OnDestroy() override;

    LevelData CurrentLevelData() const { return curLevelData; }
    // Moves the camera into its play position over 0.5 s, then starts the level: phase Start.
    void GameStart();
    void GameOver() override;
    void AddMoney(int amount);
    void ReloadLevel() override;
    void NextLevel() override;
    void ShowSettings();
    void GoToShopScene();
    void ShowResult(bool isSuccess = true) override;
    void SetPaused(bool on) override;
    void FlyCoins(int amount, int count, platform::Vec3 startPos, bool kept = false) override;

    // The four joystick receivers (called by the touch reader).
    void ControlStart(platform::Vec2 pos);
    void ControlMove(platform::Vec2 pos);
    void ControlStationary(platform::Vec2 pos);
    void ControlEnd(platform::Vec2 pos);

    // The close-up while the level waits for its start tap, and the play camera (LevelCamera), for
    // the lumberjack of the level.
    platform::Vec3 PrepareCameraPosition() const;
    platform::Vec3 PlayCameraPosition() const;

private:
    // The level this controller plays: the one chosen for the run, else the stored one (may be < 1).
    static int LevelToPlay();
    static inline int chosenLevel = 0;
    // The start tap came (or the level is on its way to the stored level): the level shown stays.
    bool leavingTitle = false;

    // Game time stops while play is paused or the result screen is up.
    void ApplyTimeScale();
    void ResultDecided(bool won) override;
    int reward_ = 0;           // the won level's reward, drawn and kept when the win was decided
    bool rewardKept_ = false;  // in the money and saved with the win
    void RockerMove();
    // The build in hand (the ladder while it lacks wood, then the ship) shows on the HUD's bar and
    // on the badge over the lumberjack's head.
    void FollowTheBuild();
    platform::Routine FLyCoins_(int amount, int count, platform::Vec3 startPos, bool kept);
};
