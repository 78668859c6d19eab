// The floating joystick: where a press begins is its centre, and the finger's offset from it gives
// the direction and the strength. Screen positions are pixels from the bottom-left corner. The game
// controller feeds it the finger that holds the stick; the lumberjack reads the direction and the
// strength, the stick's picture where it is drawn.
#pragma once

#include "platform/core/Math.h"

class Joystick {
public:
    float m_fMaxRaduis = 0;  // leash, pixels: beyond it the centre is dragged after the finger
    float m_fMinRaduis = 0;  // dead zone, pixels
    float m_fRockerValue = 0;                 // strength, 0 to 1
    platform::Vec2 m_vStartPoint{0};          // the centre
    platform::Vec2 m_vCurrentPonit{0};        // the finger
    platform::Vec2 m_vRockerDirection{0};     // unit length, or zero
    // A finger (or the mouse) holds the stick: from its press to its release.
    bool m_bStickHeld = false;

    // A press: centre and finger at `pos`, the stick held.
    void Press(platform::Vec2 pos);
    // Direction and strength from the finger's offset; past the leash the centre follows the finger.
    void RockerMove();
    // No push: strength and direction back to zero (the stick may still be held).
    void Rest();
    // Let go and at rest.
    void Drop();
};
