/*
 * Keeps ShowCursor's running count and passes its sign to the installed backend, or to Qt's
 * override cursor when none is installed.
 */
#include "platform/Pointer.h"

#include "platform/user32.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// A blank override cursor hides the pointer over every window of the program.
struct QtPointer : PointerService {
    bool hidden = false;
    void SetHidden(bool hide) override {
        // Qt stacks override cursors: a repeated hide would outlast a single restore.
        if (hide == hidden || !qGuiApp) return;
        hidden = hide;
        if (hide) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        else QGuiApplication::restoreOverrideCursor();
    }
};

QtPointer qtPointer;
PointerService* installed = nullptr;
int displayCounter = 0;

PointerService& Current() { return installed ? *installed : qtPointer; }

}  // namespace

void InstallPointerService(PointerService* service) { installed = service; }

int ShowCursor(BOOL bShow) {
    // Two hides from 0 give -2, so one show (-1) still leaves the pointer hidden.
    displayCounter += bShow ? 1 : -1;
    Current().SetHidden(displayCounter < 0);
    return displayCounter;
}

void RestorePointer() {
    displayCounter = 0;
    Current().SetHidden(false);
}
