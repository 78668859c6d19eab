/*
 * Turns trigger contacts into felling orders for the PlayerControl found on a parent. Each contact
 * with a tree that can be cut passes it to FellingTree and rewinds the timer; the frame step
 * advances that timer and ends the cycle.
 */
#include "player/AtkArea.h"

#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"
#include "trees/Tree.h"

using namespace platform;

AXE_COMPONENT(AtkArea);

void AtkArea::OnFirstFrame() { control = object().GetComponentInParent<PlayerControl>(); }

PlayerControl* AtkArea::Control() {
    // Contacts are reported from the moment the object is active, possibly before the first frame.
    if (!control) control = object().GetComponentInParent<PlayerControl>();
    return control.get();
}

void AtkArea::OnTriggerStay(Collider& other) {
    if (!other.object().CompareTag("Tree")) return;
    Tree* tree = other.object().GetComponent<Tree>();
    if (!tree || !tree->isCanCuted) return;
    PlayerControl* c = Control();
    if (!c) return;
    c->FellingTree(tree);
    timer = 0;
    isAtk = true;
}

void AtkArea::OnTriggerExit(Collider& other) {
    if (!other.object().CompareTag("Tree")) return;
    PlayerControl* c = Control();
    if (Tree* tree = other.object().GetComponent<Tree>(); tree && c) c->TreeExit(tree);
}

void AtkArea::FrameStep() {
    if (!isAtk) return;
    timer += Time::delta();
    // With a duration of 0.5, contacts that keep coming hold the timer near zero; once they stop,
    // the axe is put away and the current tree dropped. Clearing isAtk makes this happen once per
    // cycle.
    if (timer > duration) {
        PlayerControl* c = Control();
        if (c) c->HideAtkAxe();
        isAtk = false;
        if (c) c->FellingTree(nullptr);
    }
}
