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
    if (!instance)
        instance = this;
    else if (instance.get() != this)
        Destroy(&object());  // a second controller never takes over
    G::dc().Load();
}

void GameManager::OnFirstFrame() {
    curLevel = Prefs::GetInt(G::LEVEL, 1);
    if (curLevel < 1) {
        // A stored level below 1 would pick a layout that does not exist.
        log::Warn("stored level ", curLevel, " is below 1; playing level 1");
        curLevel = 1;
    }
    curLevelData = G::dc().gd.GetLevelData(curLevel);
    int n = static_cast<int>(G::dc().gd.levelDict.size());
    datalevel = n > 0 ? ((curLevel - 1) % n) + 1 : curLevel;
    if (SceneObject* cam = MainCameraObject()) cam->SetPosition(kPrepareCameraPosition);
    if (GameScene::instance) GameScene::instance->CreateScene(datalevel);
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

void GameManager::FrameStep() {
    if (static_cast<int>(gp) <= static_cast<int>(GamePhase::Play) && userInput) userInput->UserControl();
}

void GameManager::GameStart() {
    if (playUI) playUI->HideTip();
    SceneObject* cam = MainCameraObject();
    if (!cam) {
        log::Warn("GameStart: no main camera; starting the level at once");
        if (GameScene::instance && GameScene::instance->level) GameScene::instance->level->GameStart();
        if (playUI) playUI->ShowProgress();
        gp = GamePhase::Start;
        return;
    }
    auto seq = tween::Sequence();
    seq.Append(tween::Move(cam, kPlayCameraPosition, 0.5f));
    seq.Join(tween::Rotate(cam, kPlayCameraEuler, 0.5f, true).OnComplete([this] {
        if (GameScene::instance && GameScene::instance->level) GameScene::instance->level->GameStart();
        if (playUI) playUI->ShowProgress();
        gp = GamePhase::Start;
    }));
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

void GameManager::AddLevel() { Prefs::SetInt(G::LEVEL, curLevel + 1); }

void GameManager::ReloadLevel() { World::Current().LoadScene(World::Current().activeSceneName()); }

void GameManager::NextLevel() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    AddLevel();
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
    if (AudioManager::instance) AudioManager::instance->Tap();
    if (resultUI) resultUI->ShowResult(isSuccess);
    AttemptLog::ResultShown(isSuccess);
    InputRecorder::Note("level " + std::to_string(curLevel) + (isSuccess ? " won" : " lost"));
    if (isSuccess)
        Analytics::LevelCompleted(curLevel);
    else
        Analytics::LevelFailed(curLevel);
}

void GameManager::FlyCoins(int amount, int count, Vec3 startPos) {
    Haptics::Feedback(0.5f);
    StartRoutine(FLyCoins_(amount, count, startPos));
}

Routine GameManager::FLyCoins_(int amount, int count, Vec3 startPos) {
    float timer = 0;
    const float duration = G::FLY_COINS_DURATION;
    Vec3 target = playUI ? playUI->CollectMoneyPosition() : startPos;
    std::vector<Ref<FlyCoin>> coins;
    SceneObject* canvas = FindObject("Canvas");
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
    while (timer < duration) {
        timer += Time::delta();
        co_await EndOfFrame();
        for (auto& c : coins)
            if (c) c->object().SetPosition(math::SlerpPoints(c->startPos, target, timer / duration));
    }
    if (playUI) playUI->BlowCoinText();
    co_await Seconds(0.1f);
    AddMoney(amount);
    for (auto& c : coins) {
        Haptics::Feedback(0.5f);
        if (c) Destroy(&c->object());
    }
}

// ---------------------------------------------------------------- joystick

void GameManager::ControlStart(Vec2 pos) {
    if (gp == GamePhase::Start || gp == GamePhase::Play) {
        m_vStartPoint = m_vCurrentPonit = pos;
        gp = GamePhase::Play;
    }
}

void GameManager::ControlMove(Vec2 pos) {
    if (gp != GamePhase::Play) return;
    m_vCurrentPonit = pos;
    RockerMove();
}

void GameManager::ControlStationary(Vec2 pos) { ControlMove(pos); }

void GameManager::ControlEnd(Vec2) {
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
