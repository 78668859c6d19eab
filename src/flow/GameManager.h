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

    LevelData CurrentLevelData() const { return curLevelData; }
    // Moves the camera into its play position over 0.5 s, then starts the level: phase Start.
    void GameStart();
    void GameOver();
    void AddMoney(int amount);
    void ReloadLevel();
    void NextLevel();
    void ShowSettings();
    void GoToShopScene();
    void ShowResult(bool isSuccess = true);
    // Flies `count` coins from `startPos` to the money icon, then adds `amount` money.
    void FlyCoins(int amount, int count, platform::Vec3 startPos);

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
    void AddLevel();
    void RockerMove();
    platform::Routine FLyCoins_(int amount, int count, platform::Vec3 startPos);
};

// The main camera's scene object (tagged "MainCamera"), or nullptr.
platform::SceneObject* MainCameraObject();
