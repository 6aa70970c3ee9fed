#pragma once

#include <utility>

// The holds on one store's saves: while any is on, a save waits, and it is
// made once when the last hold ends.
class SaveHolds final
{
public:
    void hold() { ++m_holds; }
    // True when this ended the last hold and a save waited for it.
    bool release() { return --m_holds == 0 && std::exchange(m_due, false); }
    // True when a hold is on: the save is due at its end instead.
    bool postpone()
    {
        if (m_holds == 0)
            return false;
        m_due = true;
        return true;
    }

private:
    int m_holds = 0;
    bool m_due = false;
};

// Holds the saves of a store (one with hold_saves and release_saves) while
// it lives: the changes made meanwhile stay in memory and are written with
// one save at its end, none when nothing changed.
template <typename Store>
class HeldSaves final
{
public:
    explicit HeldSaves(Store &store)
        : m_store(store)
    {
        m_store.hold_saves();
    }
    ~HeldSaves() { m_store.release_saves(); }
    HeldSaves(const HeldSaves &) = delete;
    HeldSaves &operator=(const HeldSaves &) = delete;

private:
    Store &m_store;
};
