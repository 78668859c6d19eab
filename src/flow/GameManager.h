// The game controller of the play scene: the phase of the level, the level number and its layout,
// the camera's start move, the joystick, and the operations that end, advance or reload a level.
#pragma once

#include <memory>
#include <vector>

#include "flow/GameData.h"
#include "flow/GamePhase.h"
#include "flow/UserInput.h"
#include "platform/core/Math.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Template.h"

class SettingsUI;
class PlayUI;
class ResultUI;
class FlyCoin;

class GameManager : public platform::Behaviour {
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
    std::shared_ptr<platform::Template> flyCoinPrefab;

    GamePhase gp = GamePhase::Prepare;
    std::unique_ptr<UserInput> userInput;
    LevelData curLevelData;
    int curLevel = 1;
    int datalevel = 1;
    float m_fMaxRaduis = 0;
    float m_fMinRaduis = 0;
    float m_fRockerValue = 0;
    platform::Vec2 m_vStartPoint{0};
    platform::Vec2 m_vCurrentPonit{0};
    platform::Vec2 m_vRockerDirection{0};
    // A finger (or the mouse) holds the stick: from its press to its release.
    bool m_bStickHeld = false;

    static void Declare(platform::Fields<GameManager>& f);

    void OnCreate() override;
    void OnFirstFrame() override;
    void FrameStep() override;
    void OnDestroy() override;

    LevelData CurrentLevelData() const { return curLevelData; }
    // Moves the camera into its play position over 0.5 s, then starts the level: phase Start.
    void GameStart();
    void GameOver();
    void AddMoney(int amount);
    void ReloadLevel();
    void NextLevel();
    void ShowSettings();
    void GoToShopScene();
    // Shows the level's result once: later calls change nothing. The result shown is the one that
    // was decided (DecideResult) when there is one. From then on the level holds still behind the
    // result screen (game time stops; the screen's coin flight runs in real time).
    void ShowResult(bool isSuccess = true);

    // Decides the level's result the moment it is known: won when the ship is complete, lost when
    // the lumberjack is bitten. A decided result stands: true only for the first call. From then on
    // beasts leave the lumberjack alone.
    bool DecideResult(bool won);
    bool IsResultDecided() const { return resultState != ResultState::Open; }
    bool IsResultShown() const { return resultShown; }

    // Play is paused while the settings screen is open: game time stops (nothing moves, no timer
    // runs) and the joystick is let go. The settings screen sets it as it opens and closes.
    void SetPaused(bool on);
    bool IsPaused() const { return paused; }
    // Flies `count` coins from `startPos` to the money icon, then adds `amount` money. A `kept`
    // amount is in the money already (a won level's reward, saved with the win): the flight only
    // shows it arriving.
    void FlyCoins(int amount, int count, platform::Vec3 startPos, bool kept = false);

    float GetRockerValue() const { return m_fRockerValue; }
    platform::Vec2 GetRockerDirection() const { return m_vRockerDirection; }
    // The stick steers the lumberjack now: it is held and the level is in play.
    bool IsSteering() const { return m_bStickHeld && gp == GamePhase::Play; }

    // The four joystick receivers (called by the touch reader).
    void ControlStart(platform::Vec2 pos);
    void ControlMove(platform::Vec2 pos);
    void ControlStationary(platform::Vec2 pos);
    void ControlEnd(platform::Vec2 pos);

    // Where the main camera stands while the level waits, and where the start move takes it, for a
    // lumberjack standing at kLumberjackStart; a level whose lumberjack stands elsewhere moves both
    // with him (PrepareCameraPosition, PlayCameraPosition).
    static constexpr platform::Vec3 kPrepareCameraPosition{6.19f, 1.89f, -1.8f};
    static constexpr platform::Vec3 kPlayCameraPosition{6.4f, 8.44f, -6.62f};
    static constexpr platform::Vec3 kPlayCameraEuler{48.064f, 0, 0};
    static constexpr platform::Vec3 kLumberjackStart{6.4f, 0, 1};
    // How far up the screen the play camera puts the lumberjack's feet (0 bottom, 1 top): low, so
    // that the screen shows the level ahead of him rather than the empty ground behind.
    static constexpr float kLumberjackScreenHeight = 0.3f;

    // The close-up over the lumberjack's shoulder while the level waits for its start tap.
    platform::Vec3 PrepareCameraPosition() const;
    // The play camera: at the height and pitch of kPlayCameraPosition, kPlayCameraEuler, back from
    // the lumberjack so far that his feet stand kLumberjackScreenHeight up the screen.
    platform::Vec3 PlayCameraPosition() const;

private:
    static inline int chosenLevel = 0;
    enum class ResultState { Open, Won, Lost };
    ResultState resultState = ResultState::Open;
    bool resultShown = false;
    bool paused = false;

    // Game time stops while play is paused or the result screen is up.
    void ApplyTimeScale();
    void AddLevel();
    void KeepWin();
    void RockerMove();
    platform::Routine FLyCoins_(int amount, int count, platform::Vec3 startPos, bool kept);
};

// The main camera's scene object (tagged "MainCamera"), or nullptr.
platform::SceneObject* MainCameraObject();
