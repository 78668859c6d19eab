/*
 * Takes one engine through the whole level flow in this process: a play scene built in code is
 * loaded and stepped in fixed frames while the tests feed fingers, call the controller and read
 * back the HUD, the saved state, the analytics file and the report. The fixture resets the state
 * that outlives a scene (preferences, coins, pools, cached layouts) around each test, and Load()
 * hands out the controller of the scene just built. Level changes go through a scene reload at a
 * frame's end, which replaces that controller, so a test that crosses one has to step frames and
 * then ask GameManager::instance again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "flow/AttemptLog.h"
#include "flow/GameManager.h"
#include "flow/LevelCamera.h"
#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Program.h"
#include "platform/haptics/HostView.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/Resources.h"
#include "platform/tween/TweenRunner.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "state/DataCenter.h"
#include "state/G.h"
#include "state/GameReport.h"
#include "state/ObjectPoolManager.h"
#include "ui/EndingUI.h"
#include "ui/FlyCoin.h"
#include "ui/PlayUI.h"
#include "ui/ResultUI.h"
#include "ui/SettingsUI.h"

using namespace platform;

namespace {

// A play scene made in code: camera, scene holder, controller with its HUD, and a canvas.
void BuildPlayScene(World& w) {
    // This object carries no Camera component. The two tests that check framing add one with the
    // 55 degree lens themselves.
    SceneObject* cam = w.NewObject("Main Camera");
    cam->SetTag("MainCamera");
    // A level's world-space label comes first, under the same name as the screen's canvas.
    w.NewObject("Canvas")->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
    // Two objects now share the name, and FindObject("Canvas") gives the label above, as the coin
    // flight test checks. Code that wants the screen has to go through ui::Canvas::ScreenCanvas().
    SceneObject* canvas = w.NewObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    SceneObject* hud = w.NewObject("HUD", canvas);
    auto* play = hud->AddComponent<PlayUI>();
    play->levelText = w.NewObject("Level", hud)->AddComponent<ui::Text>();
    play->coinText = w.NewObject("Coins", hud)->AddComponent<ui::Text>();
    play->tipText = w.NewObject("Tip", hud)->AddComponent<ui::Text>();
    SceneObject* icon = w.NewObject("MoneyIcon", hud);
    // The end point of every coin flight: the coin test expects the coins at exactly this spot.
    icon->SetPosition({900, 1800, 0});
    play->moneyIcon = icon->AddComponent<ui::Image>();
    SceneObject* result = w.NewObject("Result", canvas);
    auto* resultUI = result->AddComponent<ResultUI>();
    resultUI->successPanel = w.NewObject("Success", result);
    resultUI->failPanel = w.NewObject("Fail", result);
    resultUI->failMask = w.NewObject("FailMask", result);
    SceneObject* reward = w.NewObject("Reward", resultUI->successPanel.get());
    reward->SetPosition({540, 900, 0});
    resultUI->rewardText = reward->AddComponent<ui::Text>();
    // Left active on purpose of the checks below: the ending test finds it inactive right after
    // Load(), so hiding it is up to the game and not to this scene.
    SceneObject* ending = w.NewObject("Ending", canvas);
    auto* endingUI = ending->AddComponent<EndingUI>();
    endingUI->shipsText = w.NewObject("Ships", ending)->AddComponent<ui::Text>();
    endingUI->coinsText = w.NewObject("Coins", ending)->AddComponent<ui::Text>();
    endingUI->goOn = w.NewObject("GoOn", ending);
    SceneObject* settings = w.NewObject("Settings", canvas);
    auto* settingsUI = settings->AddComponent<SettingsUI>();
    settings->SetActive(false);
    w.NewObject("GameScene")->AddComponent<GameScene>();
    SceneObject* gmObj = w.NewObject("GameManager");
    // Built apart and attached last, so that its panels and the coin template are already set when
    // the scene takes it over; AddComponent would hand it back only after attaching it.
    auto gm = std::make_unique<GameManager>();
    gm->playUI = play;
    gm->resultUI = resultUI;
    gm->endingUI = endingUI;
    gm->settingsUI = settingsUI;
    gm->flyCoinPrefab = std::make_shared<CodeTemplate>("Coin", [](World& world, SceneObject* parent) {
        SceneObject* c = world.NewObject("Coin", parent, false);
        // Coins start at most this far from the asked point on each axis, which the coin test
        // checks as 490 to 510 and 390 to 410 around (500, 400).
        c->AddComponent<FlyCoin>()->range = 10;
        return c;
    });
    gmObj->Attach(std::move(gm));
}

// A layout with nothing but its LevelControl: its root's name and its wood count are enough to
// tell which layout was loaded. Both numbers are captured by value, because the template stays in
// the resource cache long after this call has returned.
std::shared_ptr<Template> Layout(int n, int needWood) {
    return std::make_shared<CodeTemplate>("Level/Level" + std::to_string(n), [n, needWood](World& w, SceneObject* parent) {
        SceneObject* root = w.NewObject("Level" + std::to_string(n), parent, false);
        root->AddComponent<LevelControl>()->needWood = needWood;
        return root;
    });
}

// Gives each test an engine of its own and a data folder emptied beforehand. The statics it resets
// are shared by the whole process, so a test that skipped this would see the level, coins and
// pools of the one before it.
class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test processes running at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("axeoar-flow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        AppOptions o;
        o.dataDir = dir.string();
        // Has to come before the first load, so that the analytics file is written into this
        // folder, where Events() looks for it.
        SetCurrentAppOptions(o);
        Prefs::Reset();
        Analytics::ResetForTests();
        ObjectPoolManager::instance().Destroy();
        G::dc() = DataCenter{};
        // Cached under the names the game asks for, these take the place of its own first five
        // layouts. Each asks for a different amount of wood, so a wrong choice of layout shows in
        // the count too.
        for (int i = 1; i <= 5; ++i) Resources::Put<Template>("Level/Level" + std::to_string(i), Layout(i, 10 + i));
        // Registers the builder without running it; the scene is made anew by each load of this
        // name, the game's own reloads included.
        engine.world().RegisterSceneBuilder("PlayScene", BuildPlayScene);
    }
    void TearDown() override {
        // The layouts put in by SetUp, or replaced by a test, would otherwise stay cached for
        // whatever runs next in this process.
        Resources::ClearCache();
        Prefs::Reset();
        SetCurrentAppOptions(AppOptions{});
        std::filesystem::remove_all(dir);
    }
    // Runs one frame after the load, so that the scene's start code is done before a test looks at
    // it. The reference holds until the next scene load; after that it points to a destroyed
    // controller.
    GameManager& Load() {
        engine.world().LoadSceneNow("PlayScene");
        engine.RunFrame(0.02f);
        return *GameManager::instance;
    }
    // Looks the controller up afresh at each call, so it stays right across a reload.
    std::string HudLevel() { return GameManager::instance->playUI->levelText->text; }
    // One entry per line of the file, in the order written. If nothing has been reported yet the
    // file cannot be opened and the result is empty.
    std::vector<std::string> Events() {
        std::ifstream f(dir / "analytics.jsonl");
        std::vector<std::string> out;
        for (std::string l; std::getline(f, l);) out.push_back(l);
        return out;
    }
    Engine engine;
    std::filesystem::path dir;
};

// After level 12 the nine layouts 4 to 12 come round again: layout 4 + (level - 13) % 9. In the
// rows from 13 to 24 each level asks one piece more than the one before, starting from layout 12's
// 40, and each round adds 0.05 to the beasts' pace.
TEST_F(GameFlowTest, LevelNumbersPlayTheLayoutsThenGoOnFromTheFourthWithMoreWoodAndQuickerBeasts) {
    // Layouts 1 to 5 ask 11 to 15 pieces here; 6 to 12 are the game's own (layout 6 asks 22).
    struct Case {
        // Level 22 as an example: (22 - 13) % 9 is 0, so layout 4 opens the second round at pace
        // 1.1, and it asks for 40 + (22 - 12) = 50 pieces. Stored numbers below 1 play as level 1.
        int stored, layout, need;
        float pace;
    } cases[] = {{1, 1, 11, 1},     {2, 2, 12, 1},     {12, 12, 40, 1},   {13, 4, 41, 1.05f}, {20, 11, 48, 1.05f},
                 {21, 12, 49, 1.05f}, {22, 4, 50, 1.1f}, {24, 6, 52, 1.1f}, {0, 1, 11, 1},      {-3, 1, 11, 1},
                 {G::MAX_LEVEL, 4 + (G::MAX_LEVEL - 13) % 9, 160, 1.5f}};
    for (auto& c : cases) {
        Prefs::SetInt(G::LEVEL, c.stored);
        GameManager& gm = Load();
        EXPECT_EQ(gm.datalevel, c.layout) << "level " << c.stored;
        EXPECT_FLOAT_EQ(gm.beastPace, c.pace) << "level " << c.stored;
        ASSERT_TRUE(GameScene::instance->level);
        EXPECT_EQ(GameScene::instance->level->needWood, c.need) << "level " << c.stored;
        EXPECT_EQ(GameScene::instance->level->object().name(), "Level" + std::to_string(c.layout));
        EXPECT_EQ(gm.gp, GamePhase::Prepare);
        // The label is checked from level 1 up; the rows with 0 and -3 pin the layout, the wood
        // and the pace.
        if (c.stored >= 1) {
            EXPECT_EQ(HudLevel(), "Level " + std::to_string(c.stored));
        }
    }
}

// SetUp leaves no level stored, so the 1 comes from the game's default. A single event proves that
// the load reports the level once and that nothing was left over from an earlier test.
TEST_F(GameFlowTest, FreshInstallStartsOnLevelOneAndReportsIt) {
    GameManager& gm = Load();
    EXPECT_EQ(gm.curLevel, 1);
    EXPECT_EQ(gm.datalevel, 1);
    EXPECT_EQ(HudLevel(), "Level 1");
    EXPECT_EQ(gm.playUI->coinText->text, "0");
    auto ev = Events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_NE(ev[0].find("\"event\": \"level_started\", \"level\": 1"), std::string::npos) << ev[0];
    EXPECT_EQ(MainCameraObject()->position(), LevelCamera::kPrepareCameraPosition);
}

// Wherever a layout puts the lumberjack, the title close-up and the play camera stand where they
// would for him at the usual start, moved with him: the level opens on him framed the same.
TEST_F(GameFlowTest, TheCamerasFrameTheLumberjackTheSameWhereverHeStarts) {
    Load();
    SceneObject* cam = MainCameraObject();
    ASSERT_TRUE(cam);
    if (!cam->GetComponent<Camera>()) cam->AddComponent<Camera>()->fieldOfView = 55;  // the play scene's lens
    SceneObject* him = NewObject("Lumberjack");
    him->SetPosition(LevelCamera::kLumberjackStart);
    // Both views are kept as offsets from him. The same offsets must come back at every other
    // place, so a camera tied to a fixed point of the world, or to just one axis of his position,
    // fails here.
    const Vec3 closeUp = LevelCamera::PreparePosition(him) - him->position();
    const Vec3 play = LevelCamera::PlayPosition(him) - him->position();
    EXPECT_EQ(closeUp, LevelCamera::kPrepareCameraPosition - LevelCamera::kLumberjackStart);
    for (Vec3 at : {Vec3{0, 0, 8}, Vec3{-5, 0, -3}, Vec3{12, 0, 4}}) {
        him->SetPosition(at);
        EXPECT_LT(glm::length(LevelCamera::PreparePosition(him) - at - closeUp), 1e-4f) << at.x << ", " << at.z;
        EXPECT_LT(glm::length(LevelCamera::PlayPosition(him) - at - play), 1e-4f) << at.x << ", " << at.z;
    }
}

TEST_F(GameFlowTest, TheIntroShowsTheGoalsThenSwingsToHimAndTheStartTapCutsItShort) {
    Load();
    SceneObject* cam = MainCameraObject();
    ASSERT_TRUE(cam);
    Camera* lens = cam->GetComponent<Camera>();
    if (!lens) lens = cam->AddComponent<Camera>();
    lens->fieldOfView = 55;  // the play scene's
    const std::vector<Vec3> goals = {{2, 0.5f, 14}, {9, 0.5f, 10}};  // a ship and a ladder
    const Vec3 closeUp{6, 2, -2}, closeUpEuler{20, 3, 0};
    struct Case {
        float startTapAt;  // seconds into the intro; < 0: none
    } cases[] = {{-1}, {0.4f}, {1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startTapAt);
        // The cases share one camera, and a move left from the case before would pull against the
        // new intro.
        tween::Kill(cam);
        LevelCamera::Intro(cam, goals, closeUp, closeUpEuler);
        // Both goals are in the picture at the start, away from its edges.
        for (Vec3 g : goals) {
            Vec3 p = lens->WorldToScreenPoint(g, 1080, 1920);
            // A point behind the camera can still project to coordinates inside the screen, so the
            // depth is checked first. The margins below then leave 108 to 972 across and 192 to
            // 1728 up.
            EXPECT_GT(p.z, 0);
            EXPECT_GT(p.x, 0.1f * 1080);
            EXPECT_LT(p.x, 0.9f * 1080);
            EXPECT_GT(p.y, 0.1f * 1920);
            EXPECT_LT(p.y, 0.9f * 1920);
        }
        if (c.startTapAt < 0) {
            // Stops at nine tenths of the hold, while the camera must still be standing on the
            // goals.
            engine.RunSeconds(LevelCamera::kIntroHoldSeconds * 0.9f, 0.02f);
            EXPECT_LT(glm::length(cam->position() - LevelCamera::GoalsPosition(goals)), 1e-4f) << "it holds on the goals";
            // The extra 0.2 s has to cover the last tenth of the hold as well as frame rounding.
            // If the hold grew to 2 s or more this margin would be used up and the next check
            // would fail.
            engine.RunSeconds(LevelCamera::kIntroSwingSeconds + 0.2f, 0.02f);
            EXPECT_LT(glm::length(cam->position() - closeUp), 1e-3f);
            // Compares where the camera looks and not its angles, since different Euler angles can
            // describe one rotation. A dot product of 0.9999 allows a little under one degree.
            EXPECT_GT(glm::dot(cam->forward(), math::FromEuler(closeUpEuler) * Vec3(0, 0, 1)), 0.9999f);
            continue;
        }
        engine.RunSeconds(c.startTapAt, 0.02f);
        bool arrived = false;
        // With no lumberjack given, the move ends at kPlayCameraPosition itself, which is what the
        // checks below compare with.
        LevelCamera::MoveToPlay(cam, nullptr, [&] { arrived = true; });
        engine.RunSeconds(LevelCamera::kStartMoveSeconds + 0.05f, 0.02f);
        EXPECT_TRUE(arrived);
        EXPECT_LT(glm::length(cam->position() - LevelCamera::kPlayCameraPosition), 1e-3f) << "the intro pulled the camera away";
        // Arriving is not enough: an intro that was merely overruled during the move could take
        // the camera back afterwards, so it is watched for two more seconds.
        engine.RunSeconds(2, 0.02f);
        EXPECT_LT(glm::length(cam->position() - LevelCamera::kPlayCameraPosition), 1e-3f) << "the intro went on after the tap";
    }
}

TEST_F(GameFlowTest, StartSequenceMovesTheCameraThenAPressBeginsPlay) {
    GameManager& gm = Load();
    Input::FeedFingerDown(1, {500, 500});  // a press in Prepare starts nothing
    engine.RunFrame(0.02f);
    Input::FeedFingerUp(1, {500, 500});
    engine.RunFrame(0.02f);
    EXPECT_EQ(gm.gp, GamePhase::Prepare);
    gm.GameStart();
    // 24 frames are 0.48 s and the two after them make 0.52 s, so the phase has to change between
    // those moments. A longer or shorter start move needs new counts here and in the tests that
    // run 26 frames to get past it.
    engine.RunFrames(24, 0.02f);
    EXPECT_EQ(gm.gp, GamePhase::Prepare);
    engine.RunFrames(2, 0.02f);
    EXPECT_EQ(gm.gp, GamePhase::Start);
    SceneObject* cam = MainCameraObject();
    EXPECT_NEAR(glm::distance(cam->position(), LevelCamera::kPlayCameraPosition), 0, 1e-4f);
    EXPECT_NEAR(cam->eulerAngles().x, 48.064f, 1e-2f);
    Input::FeedFingerDown(1, {300, 300});
    engine.RunFrame(0.02f);
    EXPECT_EQ(gm.gp, GamePhase::Play);
    // The press that begins play also sets the stick's centre, so the strength stays zero until
    // the finger is dragged away from it.
    EXPECT_EQ(gm.joystick.m_vStartPoint, Vec2(300, 300));
    EXPECT_EQ(gm.GetRockerValue(), 0);
}

// Strength is the drag divided by 195 px, held at 1 beyond that and zero up to 5 px. It is
// measured from the centre and not from the edge of the dead zone, so 6 px gives 6 / 195, about
// 0.03. The direction is set even inside the dead zone, and past 200 px the centre is pulled
// along.
TEST_F(GameFlowTest, JoystickStrengthDirectionAndLeash) {
    GameManager& gm = Load();
    // Set by hand to skip the start sequence; the control calls below go straight to the
    // controller, without the input queue.
    gm.gp = GamePhase::Play;
    struct Case {
        float drag;
        float value;
        float centreAfter;  // x of the centre after the drag
    } cases[] = {{3, 0, 0}, {5, 0, 0}, {6, 6 / 195.0f, 0}, {100, 100 / 195.0f, 0}, {195, 1, 0}, {200, 1, 0}, {260, 1, 60}};
    for (auto& c : cases) {
        gm.ControlStart({0, 0});
        gm.ControlMove({c.drag, 0});
        EXPECT_NEAR(gm.GetRockerValue(), c.value, 1e-5f) << c.drag;
        EXPECT_EQ(gm.GetRockerDirection(), Vec2(1, 0)) << c.drag;
        EXPECT_NEAR(gm.joystick.m_vStartPoint.x, c.centreAfter, 1e-4f) << c.drag;
    }
    // Dragged to 260 the centre sits 200 px behind the finger: coming back steers the other way at once.
    gm.ControlMove({40, 0});
    EXPECT_EQ(gm.GetRockerDirection(), Vec2(-1, 0));
    // The centre was pulled to 60, so a finger at 40 is 20 px to its left. With a centre still at
    // 0 this would read 40 / 195 to the right.
    EXPECT_NEAR(gm.GetRockerValue(), 20 / 195.0f, 1e-5f);
    gm.ControlEnd({40, 0});
    EXPECT_EQ(gm.GetRockerValue(), 0);
    EXPECT_EQ(gm.GetRockerDirection(), Vec2(0));
    EXPECT_EQ(gm.joystick.m_vStartPoint, Vec2(60, 0));  // the centre keeps its place
    // A finger back on the centre gives no direction.
    gm.ControlStart({10, 10});
    // A drag of no length cannot be normalised; dividing by it would give NaN, which fails the
    // comparison below, so a plain zero is expected.
    gm.ControlStationary({10, 10});
    EXPECT_EQ(gm.GetRockerDirection(), Vec2(0));
}

TEST_F(GameFlowTest, AfterGameOverInputIsNotReadAndTheJoystickKeepsItsValue) {
    GameManager& gm = Load();
    gm.gp = GamePhase::Play;
    gm.ControlStart({0, 0});
    gm.ControlMove({0, 150});
    gm.GameOver();
    EXPECT_EQ(gm.gp, GamePhase::GameOver);
    Input::FeedFingerDown(1, {0, 0});
    engine.RunFrame(0.02f);
    Input::FeedFingerMove(1, {0, -100});
    engine.RunFrame(0.02f);
    // The value is still that of the 150 px drag, about 0.77. Had the new press and its 100 px
    // drag been read, it would be about 0.51.
    EXPECT_NEAR(gm.GetRockerValue(), 150 / 195.0f, 1e-5f);
}

TEST_F(GameFlowTest, CoinFlightAddsTheMoneyAfterTheCoinsArrive) {
    GameManager& gm = Load();
    // The requests are counted at the end, so those made before the flight must be gone.
    HostView::Current().ClearRequests();
    gm.FlyCoins(70, 7, {500, 400, 0});
    engine.RunFrame(0.02f);
    SceneObject* label = FindObject("Canvas");
    SceneObject* canvas = &ui::Canvas::ScreenCanvas()->object();
    ASSERT_NE(label, canvas);
    EXPECT_TRUE(label->GetComponentsInChildren<FlyCoin>().empty());
    auto coins = canvas->GetComponentsInChildren<FlyCoin>();
    ASSERT_EQ(coins.size(), 7u);
    for (FlyCoin* c : coins) {
        EXPECT_LE(std::abs(c->startPos.x - 500), 10);
        EXPECT_LE(std::abs(c->startPos.y - 400), 10);
    }
    engine.RunFrames(25, 0.02f);  // 0.52 s: every coin is on the money icon
    for (FlyCoin* c : canvas->GetComponentsInChildren<FlyCoin>())
        EXPECT_NEAR(glm::distance(c->object().position(), Vec3(900, 1800, 0)), 0, 1e-2f);
    // The coins have landed at 0.52 s but the money is not yet added; it has to be there six
    // frames later, at 0.64 s. The payment therefore hangs on the flight's end and not on the
    // call.
    EXPECT_EQ(G::dc().GetMoney(), 0);
    engine.RunFrames(6, 0.02f);
    EXPECT_EQ(G::dc().GetMoney(), 70);
    EXPECT_EQ(gm.playUI->coinText->text, "70");
    EXPECT_EQ(Prefs::GetString(G::DATA_CENTER), "{\"keys\":[\"Money\"],\"values\":[70]}");
    engine.RunFrame(0.02f);
    EXPECT_TRUE(canvas->GetComponentsInChildren<FlyCoin>().empty());
    EXPECT_EQ(HostView::Current().requests().size(), 8u);  // one at the call, one per coin

    // A flight without coins must still pay its amount: 70 + 5 = 75.
    gm.FlyCoins(5, 0, {0, 0, 0});
    engine.RunFrames(40, 0.02f);
    EXPECT_EQ(G::dc().GetMoney(), 75);
}

TEST_F(GameFlowTest, NextLevelStoresTheNextNumberAndReloads) {
    Prefs::SetInt(G::LEVEL, 3);
    GameManager& gm = Load();
    // A handle and not the plain reference, because it turns false once the controller is
    // destroyed, which is how the test sees that a reload really happened.
    Ref<GameManager> old(&gm);
    gm.NextLevel();
    engine.RunFrame(0.02f);  // the reload happens at the end of this frame
    engine.RunFrame(0.02f);
    EXPECT_FALSE(old);
    EXPECT_EQ(Prefs::GetInt(G::LEVEL), 4);
    EXPECT_EQ(GameManager::instance->curLevel, 4);
    EXPECT_EQ(HudLevel(), "Level 4");
    auto ev = Events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_NE(ev[1].find("\"level\": 4"), std::string::npos);
    // Three reloads later there is still one pool per name.
    for (int i = 0; i < 3; ++i) {
        // Each reload needs two frames: the scene is replaced at the end of the first, and the new
        // one starts in the second.
        GameManager::instance->ReloadLevel();
        engine.RunFrames(2, 0.02f);
    }
    EXPECT_EQ(ObjectPoolManager::instance().namePoolDict.size(), 6u);
    EXPECT_EQ(GameScene::instance->treePoolList,
              (std::vector<std::string>{"TreePool_TreeHeight", "TreePool_TreeMid", "TreePool_TreeShort"}));
}

// The result screen the tests' play scene lacks: a success panel with its reward's row and the line
// a replayed level shows instead.
ResultUI& AddResultScreen(GameManager& gm) {
    SceneObject* o = NewObject("Result", FindObject("Canvas"));
    auto* r = o->AddComponent<ResultUI>();
    // The number sits inside a row of its own, so hiding the row hides it even if the text object
    // itself stays active. This is why the test asks activeInHierarchy for the reward.
    r->rewardText = NewObject("Amount", NewObject("Reward", o))->AddComponent<ui::Text>();
    r->replayedText = NewObject("Replayed", o)->AddComponent<ui::Text>();
    // Belongs to this controller alone. The next level's scene is built without it, so a test that
    // wants it there has to add it again.
    gm.resultUI = r;
    return *r;
}

// The saved items after wins that paid `amount` in all: the money, and the coins earned over the game.
std::string MoneyText(int amount) {
    // Both numbers are the same because nothing has been spent: a reward of 50 reads 50 for Money
    // and 50 for Earned. It does not fit a test that buys something or pays through FlyCoins
    // directly.
    return "{\"keys\":[\"Money\",\"Earned\"],\"values\":[" + std::to_string(amount) + "," + std::to_string(amount) + "]}";
}

TEST_F(GameFlowTest, AWinIsOnTheDiskTheMomentItIsDecidedAndALevelPaysOnce) {
    // Ties the preferences to the folder, so that a second PrefStore opened on it reads what has
    // really been written.
    Prefs::Open(dir);
    Prefs::SetInt(G::LEVEL, 3);
    GameManager& gm = Load();
    ResultUI& result = AddResultScreen(gm);
    gm.ShowResult(true);
    const int reward = result.reward;
    ASSERT_GE(reward, 50);
    {
        // Killed now, before any button of the result screen: the next start reads both.
        PrefStore disk(dir);
        EXPECT_EQ(disk.GetInt(G::LEVEL), 4);
        EXPECT_EQ(disk.GetString(G::DATA_CENTER), MoneyText(reward));
    }
    EXPECT_NE(Events().back().find("\"level_completed\", \"level\": 3"), std::string::npos);
    EXPECT_EQ(gm.playUI->coinText->text, "0") << "the counter waits for the coins";
    EXPECT_EQ(result.rewardText->text, "+" + std::to_string(reward));
    EXPECT_TRUE(result.rewardText->object().activeInHierarchy());
    EXPECT_FALSE(result.replayedText->object().activeSelf());

    result.Next();
    // A second press in the same frame; the money checked below must still be a single reward.
    result.Next();
    engine.RunFrames(40, 0.02f);  // the coins have landed
    EXPECT_EQ(gm.playUI->coinText->text, std::to_string(reward));
    EXPECT_EQ(G::dc().GetMoney(), reward) << "the flight shows the reward, it does not pay it again";
    engine.RunFrames(60, 0.02f);  // the next level is loaded
    ASSERT_TRUE(GameManager::instance);
    EXPECT_EQ(GameManager::instance->curLevel, 4);
    EXPECT_EQ(PrefStore(dir).GetInt(G::LEVEL), 4);
    EXPECT_EQ(PrefStore(dir).GetString(G::DATA_CENTER), MoneyText(reward));

    // Level 3 played again while 4 is stored: it was paid when it was won.
    GameManager& again = *GameManager::instance;
    // Makes this a replay without loading level 3: what counts is that the number played lies
    // below the stored one.
    again.curLevel = 3;
    ResultUI& second = AddResultScreen(again);
    // Must exist before the call whose message it is to catch.
    LogCapture log;
    again.ShowResult(true);
    EXPECT_EQ(second.reward, 0);
    EXPECT_FALSE(second.rewardText->object().activeInHierarchy()) << "a replayed level shows \"+0\"";
    EXPECT_TRUE(second.replayedText->object().activeSelf()) << "a replayed level does not say it pays nothing";
    EXPECT_TRUE(log.Contains("level 3 was won before; it pays no reward again"));
    second.Next();
    engine.RunFrames(100, 0.02f);
    EXPECT_EQ(G::dc().GetMoney(), reward);
    EXPECT_EQ(PrefStore(dir).GetInt(G::LEVEL), 4) << "a replayed level never lowers the stored one";
}

TEST_F(GameFlowTest, WinningTheLastLayoutShowsTheEndingWhoseButtonGoesOnToTheFourthLayout) {
    Prefs::Open(dir);
    Prefs::SetInt(G::LEVEL, 12);
    GameManager& gm = Load();
    // Tells whether level 13 was loaded: while this handle holds, the scene of level 12 is still
    // there.
    const Ref<GameManager> first(&gm);
    ASSERT_TRUE(gm.endingUI);
    EXPECT_FALSE(gm.endingUI->object().activeSelf()) << "the ending shows before its time";
    EXPECT_EQ(GameReport::Build()["ending"], false);
    gm.ShowResult(true);
    const int reward = gm.resultUI->reward;
    gm.resultUI->Next();
    // After an ordinary win the next level is loaded within 1.7 s, as a later test shows, so two
    // seconds are enough to see that the ending holds it back.
    engine.RunSeconds(2.0f, 0.02f);
    ASSERT_TRUE(first) << "level 13 was loaded without the ending";
    EXPECT_TRUE(gm.endingUI->object().activeSelf());
    EXPECT_EQ(gm.endingUI->shipsText->text, "You built all 12 ships!");
    // Equal to this one reward because the test starts without coins earned; the line shows what
    // was earned over the game, not the level's share.
    EXPECT_EQ(gm.endingUI->coinsText->text, std::to_string(reward) + " coins earned");
    EXPECT_EQ(GameReport::Build()["ending"], true);
    EXPECT_EQ(G::dc().GetMoney(), reward);
    EXPECT_EQ(PrefStore(dir).GetInt(G::LEVEL), 13) << "the win is saved before the ending";
    gm.endingUI->GoOn();
    engine.RunFrames(3, 0.02f);
    ASSERT_FALSE(first);
    ASSERT_TRUE(GameManager::instance);
    EXPECT_EQ(GameManager::instance->curLevel, 13);
    EXPECT_EQ(GameManager::instance->datalevel, 4);
    EXPECT_FALSE(GameManager::instance->endingUI->object().activeSelf());
}

TEST_F(GameFlowTest, ALayoutThatAsksForNoWoodSaysSoAndAsksForTheDefault) {
    for (int need : {0, -4}) {
        // Replaces the layout that SetUp put under the same name.
        Resources::Put<Template>("Level/Level2", Layout(2, need));
        Prefs::SetInt(G::LEVEL, 2);
        LogCapture log;
        Load();
        ASSERT_TRUE(GameScene::instance->level);
        EXPECT_EQ(GameScene::instance->level->needWood, LevelControl::kDefaultNeedWood);
        EXPECT_TRUE(log.Contains("level layout " AXE_RESOURCE_DIR "/Level/Level2.json asks for " + std::to_string(need) +
                                 " wood, so it could never be won; it asks for 10 instead"));
    }
}

TEST_F(GameFlowTest, TheLevelNumberStopsAtTheLastOneInsteadOfWrapping) {
    // The second number is the largest a 32 bit int can hold, so adding one to it would overflow.
    // Both have to be left as they were stored.
    for (int stored : {G::MAX_LEVEL, 2147483647}) {
        Prefs::SetInt(G::LEVEL, stored);
        GameManager& gm = Load();
        gm.NextLevel();
        EXPECT_EQ(Prefs::GetInt(G::LEVEL), stored) << "no level after the last one";
        EXPECT_GT(Prefs::GetInt(G::LEVEL), 0);
        // Lets a reload asked for by NextLevel finish before the next case loads its own scene.
        engine.RunFrames(2, 0.02f);
    }
}

TEST_F(GameFlowTest, ProgressSavedElsewhereWhileTheLevelWaitsOnItsTitleShowsAtOnceButNeverAfterTheStartTap) {
    GameManager& first = Load();
    EXPECT_EQ(first.curLevel, 1);
    // Another copy's save merged in (or storage that answered after the start): level 3 is saved.
    Prefs::SetInt(G::LEVEL, 3);
    engine.RunFrames(3, 0.02f);
    // The controller was replaced when the level changed, so `first` must not be used from here
    // on.
    GameManager& title = *GameManager::instance;
    EXPECT_EQ(title.curLevel, 3);
    EXPECT_EQ(HudLevel(), "Level 3");
    EXPECT_EQ(title.gp, GamePhase::Prepare);

    // Once the player has tapped the start, the level played stays.
    title.GameStart();
    Prefs::SetInt(G::LEVEL, 5);
    // 1.2 s covers the camera's start move of about half a second and the wait for a press after
    // it; the stored level must be ignored in both.
    engine.RunFrames(60, 0.02f);
    EXPECT_EQ(GameManager::instance->curLevel, 3);
}


// ---------------------------------------------------------------- the end of a level, the pause

int Count(const std::vector<std::string>& events, const std::string& text) {
    // Counts lines that hold the text, not its occurrences: a line with it twice adds one.
    int n = 0;
    for (const std::string& e : events) n += e.find(text) != std::string::npos;
    return n;
}

TEST_F(GameFlowTest, ADecidedResultStandsAndIsShownAndReportedOnce) {
    struct Case {
        bool decided, thenAsked, shown;
    } cases[] = {{true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        GameManager& gm = Load();
        gm.gp = GamePhase::Play;
        EXPECT_FALSE(gm.IsResultDecided());
        EXPECT_TRUE(gm.DecideResult(c.decided));
        EXPECT_FALSE(gm.DecideResult(!c.decided)) << "a decided result stands";
        EXPECT_TRUE(gm.IsResultDecided());
        // The first decision wins over the argument. In the first case the level is decided as
        // won, then asked twice to show a loss, and it must still show the success panel and write
        // a single level_completed.
        gm.ShowResult(c.thenAsked);  // a late call asks for the other result
        gm.ShowResult(c.thenAsked);
        engine.RunFrame(0.02f);
        ResultUI& r = *gm.resultUI;
        // This is 1 after a win and 0 after a loss, so it does not tell how often the screen was
        // shown; the event count below does that.
        EXPECT_EQ(r.shown, c.shown ? 1 : 0);
        EXPECT_EQ(r.successPanel->activeSelf(), c.shown);
        EXPECT_EQ(r.failPanel->activeSelf(), !c.shown);
        EXPECT_EQ(GameReport::Build()["result"], c.shown ? "won" : "lost");
        auto ev = Events();
        EXPECT_EQ(Count(ev, "level_completed") + Count(ev, "level_failed"), 1) << "one level, one result";
        EXPECT_EQ(Count(ev, c.shown ? "level_completed" : "level_failed"), 1);
        // The next case counts its events from the start of a new file.
        std::filesystem::remove(dir / "analytics.jsonl");
    }
}

TEST_F(GameFlowTest, TheLevelHoldsStillBehindTheResultScreenWhileItsCoinsFlyAndNextMovesOn) {
    GameManager& gm = Load();
    // The controller of the first level, as a handle that knows when it is gone (a new one may be
    // made at the very address the old one had).
    const Ref<GameManager> first(&gm);
    gm.gp = GamePhase::Play;
    SceneObject* boat = NewObject("Boat");
    // The move takes 5 s and just 0.1 s of it has run when the result comes, so the boat would be
    // seen moving if the level went on.
    tween::Move(boat, {10, 0, 0}, 5);  // rowing away
    engine.RunFrames(5, 0.02f);
    gm.ShowResult(true);
    const Vec3 boatAt = boat->position();
    // Game time stands still too, while the result screen and its coins must go on without it.
    const double gameTime = Time::time();
    engine.RunSeconds(2, 0.02f);
    EXPECT_EQ(boat->position(), boatAt);
    EXPECT_EQ(Time::time(), gameTime);

    // The result screen itself runs on: the reward flies to the counter, is paid, and the next level
    // starts at full speed.
    ResultUI& r = *gm.resultUI;
    const int reward = r.reward;
    r.Next();
    engine.RunSeconds(0.7f, 0.02f);
    EXPECT_EQ(G::dc().GetMoney(), reward);
    engine.RunSeconds(1.0f, 0.02f);
    EXPECT_EQ(Prefs::GetInt(G::LEVEL), 2);
    ASSERT_FALSE(first) << "the first level's controller is still there: no new level was loaded";
    ASSERT_TRUE(GameManager::instance);
    EXPECT_EQ(GameManager::instance->curLevel, 2);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(GameManager::instance->IsResultDecided());
}

// The next control may be pressed twice (a double tap, two fingers): the reward is paid once and
// the level advances by one.
TEST_F(GameFlowTest, PressingNextTwicePaysOnceAndAdvancesOnce) {
    GameManager& gm = Load();
    gm.ShowResult(true);
    ResultUI& r = *gm.resultUI;
    const int reward = r.reward;
    // Cleared so that the count below holds this flight alone. One coin flies for every ten of the
    // reward, so 50 coins would make 1 + 5 = 6 requests, and a second flight would double them.
    HostView::Current().ClearRequests();
    r.Next();
    r.Next();  // the same frame
    engine.RunSeconds(0.3f, 0.02f);
    r.Next();  // while the coins fly
    engine.RunSeconds(0.4f, 0.02f);
    EXPECT_EQ(G::dc().GetMoney(), reward);
    // One flight of coins: one pulse as it starts and one per coin.
    EXPECT_EQ(HostView::Current().requests().size(), static_cast<size_t>(1 + reward / 10));
    // Waits past the change of level, so that a payment or a second advance that came late would
    // still show in the checks below.
    engine.RunSeconds(2, 0.02f);
    EXPECT_EQ(G::dc().GetMoney(), reward);
    EXPECT_EQ(Prefs::GetInt(G::LEVEL), 2);
    EXPECT_EQ(GameManager::instance->curLevel, 2);
    EXPECT_EQ(Count(Events(), "\"level_started\", \"level\": 2"), 1);
    EXPECT_EQ(Count(Events(), "\"level\": 3"), 0);
}

TEST_F(GameFlowTest, TheSettingsScreenPausesPlayAndClosingItResumes) {
    GameManager& gm = Load();
    gm.gp = GamePhase::Play;
    gm.ControlStart({500, 500});
    gm.ControlMove({500, 700});
    ASSERT_GT(gm.GetRockerValue(), 0);
    SceneObject* thing = NewObject("Thing");
    tween::Move(thing, {10, 0, 0}, 1);
    bool due = false;
    // Due half a second from now. One frame of it passes before the pause, and two paused seconds
    // would be ample to set it off if its clock ran on.
    gm.Invoke("Probe", [&] { due = true; }, 0.5f);
    engine.RunFrame(0.02f);

    gm.ShowSettings();
    EXPECT_TRUE(gm.settingsUI->object().activeSelf());
    EXPECT_TRUE(gm.IsPaused());
    EXPECT_EQ(GameReport::Build()["paused"], true);
    EXPECT_EQ(gm.GetRockerValue(), 0) << "the finger that opened the settings does not steer";
    const Vec3 at = thing->position();
    engine.RunSeconds(2, 0.02f);
    EXPECT_EQ(thing->position(), at);
    EXPECT_FALSE(due);
    gm.ControlStart({100, 100});
    gm.ControlMove({100, 300});
    EXPECT_EQ(gm.GetRockerValue(), 0) << "no steering behind the settings";

    gm.settingsUI->Hide();
    EXPECT_FALSE(gm.IsPaused());
    EXPECT_EQ(GameReport::Build()["paused"], false);
    gm.ControlMove({500, 900});  // the finger that steered before the settings, still down
    EXPECT_EQ(gm.GetRockerValue(), 0) << "a steer starts from a new press";
    EXPECT_FALSE(gm.IsSteering());
    // With the frame before the pause this makes 0.52 s of running time, just past the delay: the
    // call was put off by the pause and neither lost nor started over.
    engine.RunSeconds(0.5f, 0.02f);
    EXPECT_TRUE(due);
    EXPECT_GT(thing->position().x, at.x);
    gm.ControlStart({100, 100});
    gm.ControlMove({100, 300});
    EXPECT_GT(gm.GetRockerValue(), 0);
}

// A finger pressed behind the open settings, on the title or while the start move runs, and held
// on after they close: it never takes the stick, so it neither steers nor begins play.
TEST_F(GameFlowTest, APressBehindTheSettingsSteersNothingAfterTheResume) {
    for (GamePhase pressedIn : {GamePhase::Prepare, GamePhase::Start}) {
        const char* what = pressedIn == GamePhase::Prepare ? "pressed on the title" : "pressed after the start move";
        GameManager& gm = Load();
        if (pressedIn == GamePhase::Start) {
            gm.GameStart();
            engine.RunFrames(26, 0.02f);
        }
        ASSERT_EQ(gm.gp, pressedIn) << what;
        gm.ShowSettings();
        ASSERT_TRUE(gm.IsPaused());
        // Fed through the input queue and not by calling ControlStart, so that the whole way from
        // finger to stick is tested.
        Input::FeedFingerDown(1, {300, 300});
        engine.RunFrame(0.02f);
        Input::FeedFingerMove(1, {300, 500});
        engine.RunFrames(3, 0.02f);
        EXPECT_EQ(gm.gp, pressedIn) << what << ": behind the settings";
        EXPECT_FALSE(gm.joystick.m_bStickHeld) << what << ": behind the settings";

        gm.settingsUI->Hide();
        if (pressedIn == GamePhase::Prepare) {
            gm.GameStart();  // the level starts with the finger still down
            engine.RunFrames(26, 0.02f);
        }
        // 200 px from where the finger was pressed, enough for full strength if the press had been
        // remembered as the stick's centre.
        Input::FeedFingerMove(1, {500, 300});
        engine.RunFrames(3, 0.02f);
        EXPECT_EQ(gm.gp, GamePhase::Start) << what << ": the held finger began play";
        EXPECT_FALSE(gm.IsSteering()) << what;
        EXPECT_EQ(gm.GetRockerValue(), 0) << what << ": the held finger steers";
        Input::FeedFingerUp(1, {500, 300});
        engine.RunFrame(0.02f);

        // A new press after the resume takes the stick as always.
        Input::FeedFingerDown(2, {300, 300});
        engine.RunFrame(0.02f);
        Input::FeedFingerMove(2, {300, 500});
        engine.RunFrame(0.02f);
        EXPECT_EQ(gm.gp, GamePhase::Play) << what;
        EXPECT_GT(gm.GetRockerValue(), 0) << what;
        // Lifted so that the next case starts with no finger down.
        Input::FeedFingerUp(2, {300, 500});
        engine.RunFrame(0.02f);
    }
}

// Each attempt's seconds run from its own level's load to its result.
TEST_F(GameFlowTest, EveryAttemptTimesItsOwnLevel) {
    GameManager& first = Load();
    engine.RunSeconds(2, 0.02f);
    first.ShowResult(true);
    // Loads a level again without the result screen's Next, so the second attempt starts right
    // after the first one's result.
    first.ReloadLevel();
    engine.RunFrames(2, 0.02f);  // the load at the frame's end, then the new level's first frame
    ASSERT_EQ(AttemptLog::Current()->attempts().size(), 2u) << "the level was loaded again";
    engine.RunSeconds(1, 0.02f);
    GameManager::instance->ShowResult(true);
    const auto attempts = GameReport::Build()["attempts"];
    ASSERT_EQ(attempts.size(), 2u);
    // The tolerance takes in the frames run by Load() and by the reload. A clock that ran on from
    // the first load would give the second attempt about 3 s instead of 1.
    EXPECT_NEAR(attempts[0]["seconds"].get<double>(), 2.0, 0.05);
    EXPECT_NEAR(attempts[1]["seconds"].get<double>(), 1.0, 0.05);
}

TEST_F(GameFlowTest, ASecondControllerNeverTakesOver) {
    GameManager& gm = Load();
    SceneObject* other = NewObject("Another");
    other->AddComponent<GameManager>();
    engine.RunFrame(0.02f);
    EXPECT_EQ(GameManager::instance.get(), &gm);
    // The object has to go along with its component, within one frame; a leftover second
    // controller would otherwise read the same fingers.
    EXPECT_EQ(FindObject("Another"), nullptr);
}

}  // namespace
