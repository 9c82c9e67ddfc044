// SPDX-License-Identifier: MIT
#pragma once
// The Linux previous-instance test, over X selections of the display, the way an ICCCM
// manager announces itself: the X server hands a selection to one client at a time and frees
// it when that client's connection goes, so a copy that dies leaves nothing stale, and every
// copy that reaches the display finds the same selections, whatever its environment says.
//
// The first copy to start owns the primary selection for as long as it runs. A copy that stays
// running without it (a settings box opened while another copy runs) owns one of a few
// presence selections. Another copy runs exactly when the primary selection has an owner, or
// a presence selection has: all are asked in one round trip.
//
// The selections belong to the display, however $DISPLAY spells it and whichever of its
// screens it names: they are named for its first screen. The lock keeps a connection of its
// own, closed to the programs it starts.
#include "qtbackend/CopyLock.h"

#include <xcb/xcb.h>

#include <vector>

class SelectionLock : public CopyLock {
public:
    static constexpr int kPresenceSlots = 16;

    SelectionLock() = default;
    ~SelectionLock() override;
    SelectionLock(const SelectionLock&) = delete;
    SelectionLock& operator=(const SelectionLock&) = delete;

    bool AnotherCopyRuns() override;
    // Called once the program stays running after Main: a copy without the primary selection
    // takes a presence one.
    void RegisterRunningCopy() override;

private:
    bool Connect();
    // The owners of the primary selection and of every presence slot, in one round trip.
    std::vector<xcb_window_t> Owners();
    bool TakeIfFree(xcb_atom_t selection);
    xcb_timestamp_t ServerTime();

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t window_ = XCB_WINDOW_NONE;  // owns what this copy holds
    xcb_atom_t manager_ = XCB_ATOM_NONE;
    xcb_atom_t primary_ = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> presence_;
    bool tried_ = false;
    bool holdsPrimary_ = false;
    bool registered_ = false;
};
