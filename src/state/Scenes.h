// Names of the game's scenes.
#pragma once

#include <string>

class Scenes {
public:
    static inline const std::string PLAY_SCENE = "PlayScene";
    static inline const std::string SHOP_SCENE = "ShopScene";
};
