/*
 * Holds the installed draw and pump observers; both pointers start null, are not owned, and
 * callers must check for null.
 */
#include "runtime/SeamsImpl.h"

namespace {
DrawObserver* drawObserver = nullptr;
PumpObserver* pumpObserver = nullptr;
}  // namespace

void InstallDrawObserver(DrawObserver* observer) { drawObserver = observer; }
void InstallPumpObserver(PumpObserver* observer) { pumpObserver = observer; }
DrawObserver* CurrentDrawObserver() { return drawObserver; }
PumpObserver* CurrentPumpObserver() { return pumpObserver; }
