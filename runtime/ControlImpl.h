/*
 * Keeps a control's position and colours as the program gave them, and turns them into widget
 * geometry and palette through the Apply methods, which must run after a change for it to show on
 * screen.
 */
#pragma once
// Inside the runtime: a control's widget and its settings in twips.
#include "runtime/Controls.h"
#include "runtime/FormImpl.h"

#include <QPointer>
#include <QWidget>

struct Control::Impl {
    Impl(Form& form, QWidget* widget);
    ~Impl();

    Form& form;
    QPointer<QWidget> widget;
    Single left = 0, top = 0, width = 0, height = 0;
    int tabIndex = -1;
    bool takesFocus = false;
    OLE_COLOR backColor = vbButtonFace;
    OLE_COLOR foreColor = 0x80000012;
    Picture picture;
    bool autoSize = false;
    bool stretch = false;

    qreal TwipsPerLogicalPixelX() const;
    qreal TwipsPerLogicalPixelY() const;
    void ApplyGeometry();
    void ApplyColors();
};
