// The lumberjack's axe: which tree in its reach he chops (of two the farther one), the swing he starts
// while the reach reports it, the blow that lands on it at the swing's event, and the axe going back
// to his belt when the reach has been empty for a while.
#pragma once

class PlayerControl;
class Tree;

class PlayerAxe {
public:
    explicit PlayerAxe(PlayerControl& owner) : p_(owner) {}

    // The reach reports `tree` (nullptr: the felling cycle has ended); a swing starts when one may.
    void FellingTree(Tree* tree);
    void SlashAtk();
    void TreeExit(Tree* tree);
    // The swing's event: the blow lands on the current tree.
    void Felling();
    void HideAtkAxe();
    // His model turns back to face ahead.
    void RenewRotate();

private:
    PlayerControl& p_;
};
