#include "flow/GameManager.h"

#include "flow/AttemptLog.h"
#include "flow/DataCenter.h"
#include "flow/G.h"
#include "flow/GameScene.h"
#include "flow/LevelControl.h"
#include "flow/Scenes.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/input/InputRecorder.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/World.h"
#include "platform/tween/TweenRunner.h"
#include "platform/ui/Canvas.h"
#include "player/PlayerControl.h"
#include "ui/AudioManager.h"
#include "ui/FlyCoin.h"
#include "ui/Haptics.h"
#include "ui/PlayUI.h"
#include "ui/ResultUI.h"
#include "ui/SettingsUI.h"

using namespace platform;

AXE_COMPONENT(GameManager);

SceneObject* MainCameraObject() {
    // The camera list is short; a walk over the scene for the tag is the fallback for an object that
    // carries the tag without a camera (scenes made in tests).
    if (Camera* c = Camera::main()) return c->objectPtr();
    return FindWithTag("MainCamera");
}

void GameManager::Declare(Fields<GameManager>& f) {
    f.Field("settingsUI", &GameManager::settingsUI)
        .Field("playUI", &GameManager::playUI)
        .Field("resultUI", &GameManager::resultUI)
        .Field("flyCoinPrefab", &GameManager::flyCoinPrefab)
        .Method("GameStart", &GameManager::GameStart)
        .Method("ShowSettings", &GameManager::ShowSettings)
        .Method("GoToShopScene", &GameManager::GoToShopScene)
        .Method("NextLevel", &GameManager::NextLevel)
        .Method("ReloadLevel", &GameManager::ReloadLevel);
}

void GameManager::OnCreate() {
    if (!instance) {
        instance = this;
        ApplyTimeScale();  // a new level runs, whatever held the last one
    } else if (instance.get() != this) {
        Destroy(&object());  // a second controller never takes over
    }
    G::dc().Load();
}

void GameManager::OnDestroy() {
    if (instance.get() != this) return;
    // The next scene must not inherit a held clock.
    paused = false;
    resultShown = false;
    ApplyTimeScale();
}

void GameManager::OnFirstFrame() {
    curLevel = chosenLevel > 0 ? chosenLevel : Prefs::GetInt(G::LEVEL, 1);
    if (curLevel < 1) {
        // A stored level below 1 would pick a layout that does not exist.
        log::Warn("stored level ", curLevel, " is below 1; playing level 1");
        curLevel = 1;
    }
    curLevelData = G::dc().gd.GetLevelData(curLevel);
    int n = static_cast<int>(G::dc().gd.levelDict.size());
    datalevel = n > 0 ? ((curLevel - 1) % n) + 1 : curLevel;
    if (GameScene::instance) GameScene::instance->CreateScene(datalevel);
    if (SceneObject* cam = MainCameraObject()) cam->SetPosition(PrepareCameraPosition());
    m_fMaxRaduis = 200;
    m_fMinRaduis = 5;
    if (playUI) playUI->UpdateUI(curLevel);
    userInput = std::make_unique<UserInput>([this](Vec2 p) { ControlStart(p); }, [this](Vec2 p) { ControlMove(p); },
                                            [this](Vec2 p) { ControlStationary(p); }, [this](Vec2 p) { ControlEnd(p); });
    gp = GamePhase::Prepare;
    Analytics::LevelStarted(curLevel);
    AttemptLog::LevelStarted(curLevel, datalevel);
    // A recording replays from the level it began on.
    InputRecorder::SetReplayOption("--level", std::to_string(curLevel));
    InputRecorder::Note("level " + std::to_string(curLevel) + " (layout " + std::to_string(datalevel) + ") starts");
}

void GameManager::ApplyTimeScale() { Time::SetTimeScale(paused || resultShown ? 0.0f : 1.0f); }

void GameManager::SetPaused(bool on) {
    if (paused == on) return;
    paused = on;
    if (on) {
        // The finger that opened the settings does not steer when play comes back: a steer starts
        // from a new press.
        m_bStickHeld = false;
        m_fRockerValue = 0;
        m_vRockerDirection = Vec2(0);
    }
    log::Info(on ? "play paused" : "play resumed");
    ApplyTimeScale();
}

bool GameManager::DecideResult(bool won) {
    if (resultState != ResultState::Open) return false;
    resultState = won ? ResultState::Won : ResultState::Lost;
    return true;
}

void GameManager::FrameStep() {
    if (static_cast<int>(gp) <= static_cast<int>(GamePhase::Play) && userInput) userInput->UserControl();
}

void GameManager::GameStart() {
    if (playUI) playUI->HideTip();
    // The music comes with play: this is the player's first tap, which lets a browser sound too.
    if (AudioManager::instance) AudioManager::instance->PlayBgm();
    SceneObject* cam = MainCameraObject();
    if (!cam) {
        log::Warn("GameStart: no main camera; starting the level at once");
        if (GameScene::instance && GameScene::instance->level) GameScene::instance->level->GameStart();
        if (playUI) playUI->ShowProgress();
        gp = GamePhase::Start;
        return;
    }
    auto seq = tween::Sequence();
    seq.Append(tween::Move(cam, PlayCameraPosition(), 0.5f));
    seq.Join(tween::Rotate(cam, kPlayCameraEuler, 0.5f, true).OnComplete([this] {
        if (GameScene::instance && GameScene::instance->level) GameScene::instance->level->GameStart();
        if (playUI) playUI->ShowProgress();
        gp = GamePhase::Start;
    }));
}

namespace {
SceneObject* Lumberjack() {
    LevelControl* level = GameScene::instance ? GameScene::instance->level.get() : nullptr;
    return level && level->player ? &level->player->object() : nullptr;
}
}  // namespace

Vec3 GameManager::PrepareCameraPosition() const {
    SceneObject* player = Lumberjack();
    return player ? kPrepareCameraPosition + (player->position() - kLumberjackStart) : kPrepareCameraPosition;
}

Vec3 GameManager::PlayCameraPosition() const {
    SceneObject* player = Lumberjack();
    Camera* cam = Camera::main();
    if (!player || !cam) return kPlayCameraPosition;
    const Vec3 feet = player->position();
    const float height = kPlayCameraPosition.y - kLumberjackStart.y;
    const float tanHalf = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
    // The ray to his feet runs this far below the view axis, which is pitched down kPlayCameraEuler.x.
    const float below = std::atan((1 - 2 * kLumberjackScreenHeight) * tanHalf);
    const float down = glm::radians(kPlayCameraEuler.x) + below;
    const float back = height / std::tan(std::clamp(down, 0.1f, 1.5f));
    return {feet.x, feet.y + height, feet.z - back};
}

void GameManager::GameOver() {
    gp = GamePhase::GameOver;
    if (playUI) playUI->HideProgress();
}

void GameManager::AddMoney(int amount) {
    G::dc().AddMoney(amount);
    G::dc().Save();
    if (playUI) playUI->UpdateUI(curLevel);
}

void GameManager::AddLevel() {
    // Never past the last level number, and never below what is stored (a replayed level lies behind it).
    const int next = curLevel < G::MAX_LEVEL ? curLevel + 1 : G::MAX_LEVEL;
    if (next > Prefs::GetInt(G::LEVEL, 1)) Prefs::SetInt(G::LEVEL, next);
}

// The win is decided: the level advance and the reward reach the disk together, in one flush, so a
// game stopped on the result screen keeps both. A level pays only while it is the stored level;
// once won the stored level is past it, so a replayed level, or one played again after a restart,
// never pays twice.
void GameManager::KeepWin() {
    if (curLevel < Prefs::GetInt(G::LEVEL, 1)) {
        log::Info("level ", curLevel, " was won before; it pays no reward again");
        if (resultUI) resultUI->SetReward(0);
        return;
    }
    const int reward = resultUI ? resultUI->reward : 0;
    log::Info("level ", curLevel, " won: paying ", reward, " coins");
    G::dc().AddMoney(reward);
    AddLevel();
    G::dc().Save();
    if (!Prefs::Store().dirty()) log::Info("level ", curLevel, " won: its ", reward, " coins and the next level are saved");
    if (resultUI) resultUI->rewardKept = true;
}

void GameManager::ReloadLevel() { World::Current().LoadScene(World::Current().activeSceneName()); }

void GameManager::NextLevel() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    AddLevel();
    if (chosenLevel > 0) chosenLevel = curLevel < G::MAX_LEVEL ? curLevel + 1 : G::MAX_LEVEL;
    ReloadLevel();
}

void GameManager::ShowSettings() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    if (settingsUI) settingsUI->Show();
}

void GameManager::GoToShopScene() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    World::Current().LoadScene(Scenes::SHOP_SCENE);
}

void GameManager::ShowResult(bool isSuccess) {
    // One level, one result: a late call (a bite during the escape, a second death) changes nothing.
    if (resultShown) return;
    DecideResult(isSuccess);
    isSuccess = resultState == ResultState::Won;
    resultShown = true;
    ApplyTimeScale();
    if (AudioManager::instance) AudioManager::instance->Tap();
    if (resultUI) resultUI->ShowResult(isSuccess);
    AttemptLog::ResultShown(isSuccess);
    InputRecorder::Note("level " + std::to_string(curLevel) + (isSuccess ? " won" : " lost"));
    if (isSuccess) {
        KeepWin();
        Analytics::LevelCompleted(curLevel);
    } else {
        Analytics::LevelFailed(curLevel);
    }
}

void GameManager::FlyCoins(int amount, int count, Vec3 startPos, bool kept) {
    Haptics::Feedback(0.5f);
    StartRoutine(FLyCoins_(amount, count, startPos, kept));
}

Routine GameManager::FLyCoins_(int amount, int count, Vec3 startPos, bool kept) {
    float timer = 0;
    const float duration = G::FLY_COINS_DURATION;
    Vec3 target = playUI ? playUI->CollectMoneyPosition() : startPos;
    std::vector<Ref<FlyCoin>> coins;
    // The screen's interface canvas: the level's labels are canvases too, in the world.
    ui::Canvas* screen = ui::Canvas::ScreenCanvas();
    SceneObject* canvas = screen ? &screen->object() : nullptr;
    for (int i = 0; i < count && flyCoinPrefab; ++i) {
        SceneObject* o = flyCoinPrefab->Instantiate(canvas);
        if (!o) break;
        FlyCoin* coin = o->GetComponent<FlyCoin>();
        if (!coin) coin = o->AddComponent<FlyCoin>();
        float rx = Random::Global().Range(-coin->range, coin->range);
        float ry = Random::Global().Range(-coin->range, coin->range);
        coin->startPos = startPos + Vec3(rx, ry, 0);
        coins.emplace_back(coin);
    }
    // Coins fly over the held level behind the result screen: they count real time.
    while (timer < duration) {
        timer += Time::unscaledDelta();
        co_await EndOfFrame();
        for (auto& c : coins)
            if (c) c->object().SetPosition(math::SlerpPoints(c->startPos, target, timer / duration));
    }
    if (playUI) playUI->BlowCoinText();
    co_await RealSeconds(0.1f);
    if (!kept)
        AddMoney(amount);
    else if (playUI)
        playUI->UpdateUI(curLevel);
    for (auto& c : coins) {
        Haptics::Feedback(0.5f);
        if (c) Destroy(&c->object());
    }
}

// ---------------------------------------------------------------- joystick

void GameManager::ControlStart(Vec2 pos) {
    if (paused) return;  // no steering behind the settings
    // The press point is the centre even while the start move runs: a finger that went down during
    // it steers from there as soon as the level has started.
    m_vStartPoint = m_vCurrentPonit = pos;
    m_bStickHeld = true;
    if (gp == GamePhase::Start || gp == GamePhase::Play) gp = GamePhase::Play;
}

void GameManager::ControlMove(Vec2 pos) {
    if (!m_bStickHeld || paused) return;
    m_vCurrentPonit = pos;
    if (gp == GamePhase::Start) gp = GamePhase::Play;  // held through the start move: play begins now
    if (gp != GamePhase::Play) return;
    RockerMove();
}

void GameManager::ControlStationary(Vec2 pos) { ControlMove(pos); }

void GameManager::ControlEnd(Vec2) {
    m_bStickHeld = false;
    if (gp != GamePhase::Play) return;
    m_fRockerValue = 0;
    m_vRockerDirection = Vec2(0);
}

void GameManager::RockerMove() {
    Vec2 d = m_vCurrentPonit - m_vStartPoint;
    m_vRockerDirection = math::Normalized(d);
    float distance = glm::length(d);
    // The dead zone is not subtracted: the strength jumps to 5/195 as the finger leaves it.
    m_fRockerValue = distance > m_fMinRaduis ? std::min(distance / (m_fMaxRaduis - m_fMinRaduis), 1.0f) : 0.0f;
    // Beyond the leash the centre is dragged after the finger, 200 pixels behind it.
    if (distance > m_fMaxRaduis) m_vStartPoint += m_vRockerDirection * (distance - m_fMaxRaduis);
}
