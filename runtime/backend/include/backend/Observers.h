// SPDX-License-Identifier: MIT
#pragma once
// What a test may watch in the runtime, through Seam<Observer>::Override. The program has no
// observers.
#include "base/Seam.h"
#include "runtime/Picture.h"
#include "runtime/Types.h"

class Form;

// Sees every Form::DrawPicture call, before it draws (twips, as the caller gave them).
struct DrawObserver {
    virtual ~DrawObserver() = default;
    virtual void DrawPicture(const Form& form, const Picture& picture, Single x, Single y, Single width,
                             Single height) = 0;
};

// Sees every PumpEvents call.
struct PumpObserver {
    virtual ~PumpObserver() = default;
    virtual void Pumped() = 0;
};
