// SPDX-License-Identifier: MIT
#pragma once
// Inside the runtime: a control's settings in twips and its peer in the backend.
#include "backend/Window.h"
#include "runtime/Controls.h"

#include <memory>
#include <string>

struct Control::Impl {
    // onClick: what the backend calls when the control is clicked (buttons only).
    Impl(Form& form, backend::ControlKind kind, std::function<void()> onClick = nullptr);

    Form& form;
    std::unique_ptr<backend::ControlPeer> peer;
    Single left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    int tabIndex = -1;
    bool takesFocus = false;
    OLE_COLOR backColor = vbButtonFace;
    OLE_COLOR foreColor = vbButtonText;
    std::string caption;
    Picture picture;
    bool autoSize = false;
    bool stretch = false;

    void ApplyGeometry();
    void ApplyColors();
    void ApplyPicture();
    void FitToPicture();  // with autoSize: one device pixel per picture pixel
};

struct ControlAccess {
    static Control::Impl& Of(Control& c) { return *c.d_; }
};
