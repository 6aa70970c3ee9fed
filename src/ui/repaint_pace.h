#pragma once

#include <QtGlobal>

#include <chrono>

// The small looping animations (live dots, server balls, spinner) change
// their property on every tick of Qt's animation timer, 60 times a second.
// Repainting them as often costs a whole pass over the translucent window
// for a few pixels; they look the same at 20 frames a second. Each widget
// asks its pace before it calls update(): the pace lets one repaint through
// per 50 ms slot of a clock shared by all of them, so every animated widget
// repaints in the same tick and the window paints at most 20 times a second.
class RepaintPace final
{
public:
    static constexpr int FRAME_MS = 50;

    // True at most once per slot.
    bool due()
    {
        using namespace std::chrono;
        const qint64 slot = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / FRAME_MS;
        if (slot == m_last_slot)
            return false;
        m_last_slot = slot;
        return true;
    }

private:
    qint64 m_last_slot = -1;
};
