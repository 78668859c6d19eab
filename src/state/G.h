// Shared constants and helpers of the game, and the one DataCenter with the money and the game data.
#pragma once

#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Math.h"

class DataCenter;

class G {
public:
    // Preference keys and the money item key.
    static inline const std::string AUDIO = "Audio";
    static inline const std::string HAPTICS = "Haptics";
    static inline const std::string MONEY = "Money";
    // Item key of the coins earned over the game (won levels' rewards, whatever was spent since).
    static inline const std::string EARNED = "Earned";
    static inline const std::string LEVEL = "Level";
    static inline const std::string DATA_CENTER = "data_center";
    static inline const std::string FIRST_LOGIN_TIME = "first_login_time";
    static inline const std::string LOGIN_TIME = "login_time";
    // Declared pool name stems (the pools themselves are named "TreePool_" + kind and so on).
    static inline const std::string TREEPOOL = "TreePool";
    static inline const std::string WOODPOOL = "WoodPool";
    // The pools of a tree kind: "TreePool_" + kind and "WoodPool_" + kind + "Wood".
    static std::string TreePoolName(const std::string& kind) { return TREEPOOL + "_" + kind; }
    static std::string WoodPoolName(const std::string& kind) { return WOODPOOL + "_" + kind + "Wood"; }
    // Flight time of the coin flight, seconds.
    static constexpr float FLY_COINS_DURATION = 0.5f;
    // The highest level number the game stores or plays (as --level accepts); winning it keeps it.
    static constexpr int MAX_LEVEL = 1000000000;
    // The most wood pieces the data may ask for a level, a ship or a ladder: far beyond any level's
    // need (40 at level 12, 160 at most past it), well short of where counts could overflow.
    static constexpr int MAX_NEED_WOOD = 10000;
    // The most trees the data may give a tree kind or a patch of forest: a patch of a few metres
    // holds a handful, and each tree is a body and a navigation obstacle.
    static constexpr int MAX_TREES = 200;

    // The data center of the whole run: created at first use, kept across scene loads.
    static DataCenter& dc();

    // Short money text: 1500 -> "1.5K", 2500000 -> "2.5M", 1000 -> "1000".
    static std::string FormatNum(int num);
    // "mm:ss" from seconds: 75 -> "01:15".
    static std::string FormatTime(int num);
    // One log line "name: [ a b ]".
    template <class Seq>
    static void DebugArray(const Seq& items, const std::string& arrName = "") {
        std::ostringstream s;
        if (!arrName.empty()) s << arrName << ": ";
        s << "[ ";
        for (const auto& i : items) s << i << ' ';
        s << ']';
        platform::log::Info(s.str());
    }
    // Direction from p31 to p32 seen from above, degrees in (-180, 180]: 0 along +x, 90 along +z.
    static float PointToAngle(platform::Vec3 p31, platform::Vec3 p32);
};
