#include "flow/GameManager.h"

#include <algorithm>

#include "flow/AttemptLog.h"
#include "flow/CoinFlight.h"
#include "flow/LevelCamera.h"
#include "flow/LevelProgress.h"
#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/InputRecorder.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/ReadAhead.h"
#include "platform/scene/Template.h"
#include "platform/scene/World.h"
#include "player/PlayerControl.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/GameReport.h"
#include "state/LevelPlan.h"
#include "state/Scenes.h"
#include "targets/Ladder.h"
#include "targets/TargetShip.h"
#include "ui/AudioManager.h"
#include "ui/EndingUI.h"
#include "ui/Haptics.h"
#include "ui/PlayUI.h"
#include "ui/ResultUI.h"
#include "ui/SettingsUI.h"
#include "ui/ToastManager.h"
#include "platform/engine/Program.h"
#include "platform/engine/Engine.h"

using namespace platform;

AXE_COMPONENT(GameManager);

namespace {

// The controller's parts of the report: the phase, the level, whether play is paused, the result
// shown, what the HUD shows and the stick.
const bool kReportParts = [] {
    auto gm = [] { return GameManager::instance.get(); };
    GameReport::AddPart("phase", [gm] { return JsonValue(gm() ? EnumName(gm()->gp) : std::string("Prepare")); });
    GameReport::AddPart("level", [gm] { return JsonValue(gm() ? gm()->curLevel : 0); });
    GameReport::AddPart("layout", [gm] { return JsonValue(gm() ? gm()->datalevel : 0); });
    GameReport::AddPart("paused", [gm] { return JsonValue(gm() ? gm()->IsPaused() : false); });
    GameReport::AddPart("result", [gm]() -> JsonValue {
        ResultUI* result = gm() ? gm()->resultUI.get() : nullptr;
        if (!result || result->shown < 0) return nullptr;
        return result->shown == 1 ? "won" : "lost";
    });
    GameReport::AddPart("ending", [gm] { return JsonValue(gm() && gm()->endingUI && gm()->endingUI->shown); });
    GameReport::AddPart("hud", [gm]() -> JsonValue {
        PlayUI* hud = gm() ? gm()->playUI.get() : nullptr;
        if (!hud) return nullptr;
        JsonValue j = JsonValue::object();
        j["level"] = hud->levelText ? hud->levelText->text : "";
        j["money"] = hud->coinText ? hud->coinText->text : "";
        // The bar of the build in hand while it shows: its label, its fill (0 to 1) and its count.
        ProgressControl* bar = hud->progress.get();
        if (bar && bar->object().activeInHierarchy()) {
            JsonValue p = JsonValue::object();
            p["fill"] = bar->progressImg ? bar->progressImg->fillAmount() : 0.0f;
            p["text"] = bar->progressText ? bar->progressText->text : "";
            p["label"] = bar->labelText ? bar->labelText->text : "";
            j["progress"] = p;
        } else {
            j["progress"] = nullptr;
        }
        return j;
    });
    GameReport::AddPart("joystick", [gm]() -> JsonValue {
        if (!gm()) return nullptr;
        JsonValue j = JsonValue::object();
        j["value"] = gm()->GetRockerValue();
        j["direction"] = JsonValue::array({gm()->GetRockerDirection().x, gm()->GetRockerDirection().y});
        j["steering"] = gm()->IsSteering();
        return j;
    });
    return true;
}();

SceneObject* Lumberjack() {
    LevelControl* level = GameScene::instance ? GameScene::instance->level.get() : nullptr;
    return level && level->player ? &level->player->object() : nullptr;
}

}  // namespace

void GameManager::Declare(Fields<GameManager>& f) {
    f.Field("settingsUI", &GameManager::settingsUI)
        .Field("playUI", &GameManager::playUI)
        .Field("resultUI", &GameManager::resultUI)
        .Field("endingUI", &GameManager::endingUI)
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
        TakeOver(this);
        ApplyTimeScale();  // a new level runs, whatever held the last one
    } else if (instance.get() != this) {
        Destroy(&object());  // a second controller never takes over
    }
    G::dc().Load();
    // Where files are read ahead between frames (the browser), the layout this level plays is read
    // before the first frame, which builds it.
    if (read_ahead::Enabled() && instance.get() == this) {
        const int layouts = static_cast<int>(G::dc().gd.levelDict.size());
        read_ahead::QueueResource(Template::kResourceKind,
                                  GameScene::LayoutPath(LevelPlan::Layout(std::max(1, LevelToPlay()), layouts, G::dc().gd.endless)));
    }
}

void GameManager::OnDestroy() {
    if (instance.get() != this) return;
    // The next scene must not inherit a held clock.
    paused_ = false;
    resultShown_ = false;
    ApplyTimeScale();
}

int GameManager::LevelToPlay() { return chosenLevel > 0 ? chosenLevel : Prefs::GetInt(G::LEVEL, 1); }

void GameManager::OnFirstFrame() {
    curLevel = LevelToPlay();
    if (curLevel < 1) {
        // A stored level below 1 would pick a layout that does not exist.
        log::Warn("stored level ", curLevel, " is below 1; playing level 1");
        curLevel = 1;
    }
    curLevelData = G::dc().gd.GetLevelData(curLevel);
    const int layouts = static_cast<int>(G::dc().gd.levelDict.size());
    const EndlessConfig& endless = G::dc().gd.endless;
    datalevel = LevelPlan::Layout(curLevel, layouts, endless);
    beastPace = LevelPlan::BeastPace(curLevel, layouts, endless);
    if (GameScene::instance) {
        const int made = GameScene::instance->CreateScene(datalevel, layouts);
        if (made > 0) {
            datalevel = made;
        } else {
            // Nothing to play: said on screen; a run without a window ends, its log naming the files.
            log::Error("no level layout can be read, so there is no level to play");
            ToastManager::ShowWhenShown("This level cannot be loaded", 1e9f);
            if (CurrentAppOptions().headless) Engine::Current().RequestQuit(1);
        }
    }
    if (LevelControl* level = GameScene::instance ? GameScene::instance->level.get() : nullptr;
        level && LevelPlan::Round(curLevel, layouts, endless) > 0)
        level->SetNeedWood(GameScene::instance->WinnableNeed(LevelPlan::Need(curLevel, level->needWood, layouts, endless)));
    FollowTheBuild();
    if (SceneObject* cam = MainCameraObject()) {
        // The scene's camera is turned for the close-up; the intro starts at the level's goals.
        std::vector<Vec3> goals;
        if (LevelControl* level = GameScene::instance ? GameScene::instance->level.get() : nullptr) {
            if (level->target) goals.push_back(level->target->object().position());
            if (level->ladder) goals.push_back(level->ladder->object().position());
        }
        LevelCamera::Intro(cam, goals, PrepareCameraPosition(), cam->eulerAngles());
    }
    joystick.m_fMaxRaduis = 200;
    joystick.m_fMinRaduis = 5;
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

void GameManager::FollowTheBuild() {
    LevelControl* level = GameScene::instance ? GameScene::instance->level.get() : nullptr;
    TargetShip* ship = level ? level->target.get() : nullptr;
    if (!ship) return;
    Ref<GameManager> self(this);
    Ref<TargetShip> shipRef(ship);
    Ref<Ladder> ladderRef(level->ladder.get());
    Ref<PlayerControl> playerRef(level->player.get());
    // The build in hand is the ladder while it lacks wood, then the ship: one total on screen.
    auto inHand = [ladderRef](const BuildTarget& b) {
        return &b == ladderRef.get() || !ladderRef || ladderRef->currentWood >= ladderRef->needWood;
    };
    auto show = [self, playerRef, ladderRef](const BuildTarget& b) {
        const bool isLadder = &b == ladderRef.get();
        if (PlayUI* hud = self ? self->playUI.get() : nullptr; hud && hud->progress) {
            hud->progress->InitProgress(b.needWood);
            hud->progress->SetLabel(isLadder ? "Build the ladder" : "Build the ship");
            if (b.currentWood > 0) hud->UpgradeProgress(b.currentWood);
        }
        // The pieces the finished ladder took are no longer his to count toward the ship.
        if (playerRef) playerRef->counts.SetGoal(isLadder || !ladderRef ? 0 : ladderRef->needWood, b.needWood);
    };
    auto taken = [self, shipRef, ladderRef, show](const BuildTarget& b) {
        if (PlayUI* hud = self ? self->playUI.get() : nullptr) hud->UpgradeProgress(b.currentWood);
        if (&b == ladderRef.get() && b.currentWood >= b.needWood && shipRef) show(*shipRef);
    };
    ship->onBuildStarted = [inHand, show](const BuildTarget& b) {
        if (inHand(b)) show(b);
    };
    ship->onWoodTaken = [inHand, taken](const BuildTarget& b) {
        if (inHand(b)) taken(b);
    };
    if (Ladder* ladder = ladderRef.get()) {
        ladder->onBuildStarted = show;
        ladder->onWoodTaken = taken;
    }
}

void GameManager::ApplyTimeScale() { Time::SetTimeScale(paused_ || resultShown_ ? 0.0f : 1.0f); }

void GameManager::SetPaused(bool on) {
    if (paused_ == on) return;
    paused_ = on;
    // The finger that opened the settings does not steer when play comes back: a steer starts from a
    // new press.
    if (on) joystick.Drop();
    log::Info(on ? "play paused" : "play resumed");
    ApplyTimeScale();
}

void GameManager::FrameStep() {
    // Progress that arrives while the level still waits on its title screen (storage that answered
    // after the start, another copy's save merged in) is shown at once: nothing has been played.
    if (gp == GamePhase::Prepare && !leavingTitle && !IsResultDecided() && chosenLevel == 0 &&
        Prefs::GetInt(G::LEVEL, 1) > curLevel) {
        leavingTitle = true;
        log::Info("the saved level is ", Prefs::GetInt(G::LEVEL, 1), " now; its title comes instead of level ", curLevel);
        ReloadLevel();
        return;
    }
    if (static_cast<int>(gp) <= static_cast<int>(GamePhase::Play) && userInput) userInput->UserControl();
}

void GameManager::GameStart() {
    leavingTitle = true;
    if (playUI) playUI->HideTip();
    // The music comes with play: this is the player's first tap, which lets a browser sound too.
    if (AudioManager::instance) AudioManager::instance->PlayBgm();
    auto started = [this] {
        if (GameScene::instance && GameScene::instance->level) GameScene::instance->level->GameStart();
        if (playUI) playUI->ShowProgress();
        gp = GamePhase::Start;
    };
    SceneObject* cam = MainCameraObject();
    if (!cam) {
        log::Warn("GameStart: no main camera; starting the level at once");
        started();
        return;
    }
    LevelCamera::MoveToPlay(cam, Lumberjack(), started);
}

Vec3 GameManager::PrepareCameraPosition() const { return LevelCamera::PreparePosition(Lumberjack()); }

Vec3 GameManager::PlayCameraPosition() const { return LevelCamera::PlayPosition(Lumberjack()); }

// From here on the Control methods leave the joystick fields alone, so these keep their last
// values.
void GameManager::GameOver() {
    gp = GamePhase::GameOver;
    if (playUI) playUI->HideProgress();
}

void GameManager::AddMoney(int amount) {
    LevelProgress::AddMoney(amount);
    if (playUI) playUI->UpdateUI(curLevel);
}

// The win is decided: its reward is drawn now, and the level advance and the reward reach the disk
// together in this frame, so a game stopped while the boat rows away, on the result screen or in
// the coin flight keeps both. A level won before pays nothing.
void GameManager::ResultDecided(bool won) {
    if (!won) return;
    reward_ = Random::Global().Range(50, 100);
    rewardKept_ = LevelProgress::KeepWin(curLevel, reward_);
    if (!rewardKept_) reward_ = 0;
}

void GameManager::ReloadLevel() { World::Current().LoadScene(World::Current().activeSceneName()); }

void GameManager::NextLevel() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    // The last layout's level won: the closing screen first, whose button comes back here.
    const int layouts = static_cast<int>(G::dc().gd.levelDict.size());
    if (endingUI && !endingUI->shown && curLevel == layouts && resultState_ == ResultState::Won) {
        endingUI->Show(layouts, G::dc().GetItemAmount(G::EARNED));
        return;
    }
    LevelProgress::AddLevel(curLevel);
    if (chosenLevel > 0) chosenLevel = curLevel < G::MAX_LEVEL ? curLevel + 1 : G::MAX_LEVEL;
    ReloadLevel();
}

void GameManager::ShowSettings() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    if (settingsUI) settingsUI->Show();
}

void GameManager::GoToShopScene() {
    if (AudioManager::instance) AudioManager::instance->Tap();
    // From a won level's result the way back leads to the next level, as the next button would: the
    // win and its reward are saved already, and a level chosen for the run moves on with it.
    if (resultShown_ && resultState_ == ResultState::Won && chosenLevel > 0)
        chosenLevel = curLevel < G::MAX_LEVEL ? curLevel + 1 : G::MAX_LEVEL;
    World::Current().LoadScene(Scenes::SHOP_SCENE);
}

void GameManager::ShowResult(bool isSuccess) {
    // One level, one result: a late call (a bite during the escape, a second death) changes nothing.
    if (resultShown_) return;
    DecideResult(isSuccess);
    isSuccess = resultState_ == ResultState::Won;
    resultShown_ = true;
    ApplyTimeScale();
    if (AudioManager::instance) AudioManager::instance->Tap();
    // The screen shows the reward the win kept; its next control only flies it in.
    if (resultUI) resultUI->ShowResult(isSuccess, isSuccess ? reward_ : 0, rewardKept_);
    AttemptLog::ResultShown(isSuccess);
    InputRecorder::Note("level " + std::to_string(curLevel) + (isSuccess ? " won" : " lost"));
    if (isSuccess) {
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
    Ref<GameManager> self(this);
    return CoinFlight::Fly(flyCoinPrefab, playUI, count, startPos, [self, amount, kept] {
        if (!self) return;
        if (!kept)
            self->AddMoney(amount);
        else if (self->playUI)
            self->playUI->UpdateUI(self->curLevel);
    });
}

// ---------------------------------------------------------------- joystick

void GameManager::ControlStart(Vec2 pos) {
    if (paused_) return;  // no steering behind the settings
    // The press point is the centre even while the start move runs: a finger that went down during
    // it steers from there as soon as the level has started.
    joystick.Press(pos);
    if (gp == GamePhase::Start || gp == GamePhase::Play) gp = GamePhase::Play;
}

void GameManager::ControlMove(Vec2 pos) {
    if (!joystick.m_bStickHeld || paused_) return;
    joystick.m_vCurrentPonit = pos;
    if (gp == GamePhase::Start) gp = GamePhase::Play;  // held through the start move: play begins now
    if (gp != GamePhase::Play) return;
    RockerMove();
}

void GameManager::ControlStationary(Vec2 pos) { ControlMove(pos); }

void GameManager::ControlEnd(Vec2) {
    joystick.m_bStickHeld = false;
    if (gp != GamePhase::Play) return;
    joystick.Rest();
}

void GameManager::RockerMove() { joystick.RockerMove(); }
