#include "state/Joystick.h"

#include <algorithm>

using namespace platform;

void Joystick::Press(Vec2 pos) {
    m_vStartPoint = m_vCurrentPonit = pos;
    m_bStickHeld = true;
}

void Joystick::RockerMove() {
    Vec2 d = m_vCurrentPonit - m_vStartPoint;
    m_vRockerDirection = math::Normalized(d);
    float distance = glm::length(d);
    // The dead zone is not subtracted: the strength jumps to 5/195 as the finger leaves it.
    m_fRockerValue = distance > m_fMinRaduis ? std::min(distance / (m_fMaxRaduis - m_fMinRaduis), 1.0f) : 0.0f;
    // Beyond the leash the centre is dragged after the finger, 200 pixels behind it.
    if (distance > m_fMaxRaduis) m_vStartPoint += m_vRockerDirection * (distance - m_fMaxRaduis);
}

void Joystick::Rest() {
    m_fRockerValue = 0;
    m_vRockerDirection = Vec2(0);
}

void Joystick::Drop() {
    m_bStickHeld = false;
    Rest();
}
