// Texts of the messages the game can show the player.
#pragma once

#include <string>

class Messages {
public:
    static inline const std::string NO_ADS = "No ads now, try later :(";
    static inline const std::string NO_MONEY = "Not enough money :(";
};
