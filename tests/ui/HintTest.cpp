// The new player's hints on the real play screen: which toast comes when, on which canvas, and that
// each comes once.
#include "PlayScreen.h"

#include "beasts/TrapNet.h"
#include "level/GameScene.h"
#include "level/LevelControl.h"
#include "platform/ui/Canvas.h"
#include "player/PlayerControl.h"
#include "ui/HintControl.h"
#include "ui/ToastManager.h"

using namespace platform;

namespace {

class Hints : public PlayScreen {
protected:
    // The text of the toast on screen, or "" when none shows.
    std::string Showing() {
        Toast* t = ToastManager::Current();
        if (!t || !t->object().activeInHierarchy() || !t->cg || t->cg->alpha <= 0) return "";
        return t->toastText ? t->toastText->text : "";
    }
    // Runs until `text` shows (true) or `seconds` have passed.
    bool WaitFor(const std::string& text, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (Showing() == text) return true;
            Frames(1);
        }
        return false;
    }
    // Every toast shown during `seconds`.
    std::vector<std::string> Watch(float seconds) {
        std::vector<std::string> seen;
        for (float t = 0; t < seconds; t += kFrame) {
            std::string s = Showing();
            if (!s.empty() && (seen.empty() || seen.back() != s)) seen.push_back(s);
            Frames(1);
        }
        return seen;
    }
    PlayerControl* Player() { return GameScene::instance->level->player.get(); }
};

TEST_F(Hints, TheFirstLevelTeachesChoppingThenHandingInOnTheScreensCanvas) {
    Boot(1);
    EXPECT_EQ(Watch(0.5f), std::vector<std::string>{}) << "no hint before the level has started";
    StartLevel();
    ASSERT_TRUE(WaitFor("Walk into a tree to chop it", 0.5f));
    // On the screen's interface, not on one of the level's labels (which are canvases too).
    ui::Canvas* on = ToastManager::Current()->object().GetComponentInParent<ui::Canvas>();
    ASSERT_TRUE(on);
    EXPECT_TRUE(on->isScreenSpace());
    // He walks up into the first tree and chops it until wood lands on his back.
    Input::FeedFingerDown(0, {540, 600});
    Frames(1);
    Input::FeedFingerMove(0, {540, 800});
    for (int i = 0; i < 60 * 20 && Player()->woodList.empty(); ++i) Frames(1);
    ASSERT_FALSE(Player()->woodList.empty()) << "he got no wood";
    // The chop hint, learned, makes way: the next comes while the first wood is on his back.
    EXPECT_TRUE(WaitFor("Bring the wood to the ship", 0.8f));
    Input::FeedFingerUp(0, {540, 800});
    EXPECT_TRUE(HintControl::Seen(HintControl::Chop));
    EXPECT_TRUE(HintControl::Seen(HintControl::Wood));
    EXPECT_FALSE(HintControl::Seen(HintControl::Net));

    // Once each: the next start of the level shows neither again.
    Boot(1);
    StartLevel();
    EXPECT_EQ(Watch(3.0f), std::vector<std::string>{});
}

TEST_F(Hints, ANetGetsItsHintWhenHeComesNearItAndLaterLevelsSkipTheFirstLessons) {
    Boot(6);
    StartLevel();
    std::vector<TrapNet*> nets = GameScene::instance->level->object().GetComponentsInChildren<TrapNet>();
    ASSERT_FALSE(nets.empty()) << "level 6 has nets";
    EXPECT_EQ(Watch(1.0f), std::vector<std::string>{});
    // Brought next to a net: its hint comes.
    Vec3 net = nets.front()->object().position();
    Player()->object().SetPosition(net + Vec3(2.5f, 0, 0));
    EXPECT_EQ(Watch(3.5f), std::vector<std::string>{"Step on a net to set a trap"});
    EXPECT_TRUE(HintControl::Seen(HintControl::Net));
    // Past the first level he knows chopping and the ship: those are never shown.
    EXPECT_TRUE(HintControl::Seen(HintControl::Chop));
    EXPECT_TRUE(HintControl::Seen(HintControl::Wood));
    // Kept in the store, so a new start of the game keeps them seen.
    EXPECT_EQ(Prefs::GetInt(HintControl::kSeenKey, 0), 7);
}

}  // namespace
