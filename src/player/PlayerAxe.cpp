#include "player/PlayerAxe.h"

#include "platform/tween/TweenRunner.h"
#include "player/PlayerAnimationEvent.h"
#include "player/PlayerControl.h"
#include "trees/Tree.h"

using namespace platform;

namespace {
void Show(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void PlayerAxe::FellingTree(Tree* tree) {
    if (p_.isOver || p_.isStopOperate) return;
    Tree* current = p_.currentTree.get();
    if (tree != current) {
        if (!tree) {
            p_.currentTree.reset();
        } else if (!current) {
            p_.currentTree = tree;
        } else if (current->object().activeInHierarchy()) {
            Vec3 me = p_.object().position();
            // Of two trees in reach the farther one wins; equal distances keep the current tree.
            if (glm::length(current->GetPosition() - me) < glm::length(tree->GetPosition() - me)) p_.currentTree = tree;
        } else {
            p_.currentTree = tree;
        }
    }
    if (p_.currentTree && p_.animationEvent && p_.animationEvent->IsCanAtk) SlashAtk();
}

void PlayerAxe::SlashAtk() {
    Tree* tree = p_.currentTree.get();
    if (!tree) return;
    Show(p_.atkAxe, true);
    Show(p_.normalAxe, false);
    if (p_.m_animator) p_.m_animator->SetTrigger("Atk");
    Vec3 t = tree->GetPosition();
    p_.object().LookAt(Vec3(t.x, p_.object().position().y, t.z));
}

void PlayerAxe::TreeExit(Tree* tree) {
    if (tree && tree == p_.currentTree.get()) p_.currentTree.reset();
}

void PlayerAxe::Felling() {
    // A felled tree stays current until another tree is reported; once it has gone back to its
    // pool, a swing still under way must not land on it there.
    Tree* tree = p_.currentTree.get();
    if (tree && tree->object().activeInHierarchy()) tree->BeCut(p_.m_iATK, &p_.object());
}

void PlayerAxe::HideAtkAxe() {
    Show(p_.atkAxe, false);
    Show(p_.normalAxe, true);
    RenewRotate();
}

void PlayerAxe::RenewRotate() {
    if (!p_.modle) return;
    tween::Complete(p_.modle.get());
    tween::LocalRotate(p_.modle.get(), Vec3(0), 0.2f, true);
}
