// What the player keeps of his progress through the levels: the level number reached and the money,
// saved to the preference store as they are earned.
#pragma once

class LevelProgress {
public:
    // Raises the stored level past `level`: never past the last level number, and never below what is
    // stored (a replayed level lies behind it). Reaches the disk with the next flush.
    static void AddLevel(int level);
    // Adds money and saves it at once.
    static void AddMoney(int amount);
    // The win of `level` is decided: the level advance and the reward reach the disk together, in one
    // flush, so a game stopped on the result screen keeps both. A level pays only while it is the
    // stored level; once won the stored level is past it, so a replayed level, or one played again
    // after a restart, never pays twice: false then, and nothing changes.
    static bool KeepWin(int level, int reward);
};
