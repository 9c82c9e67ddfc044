#pragma once
// Inside the runtime: the services installed now (the real ones unless a test replaced them).
#include "runtime/Seams.h"

InstanceService& CurrentInstanceService();
MessageBoxService& CurrentMessageBoxService();
ScreenMetricsService& CurrentScreenMetrics();
DrawObserver* CurrentDrawObserver();
PumpObserver* CurrentPumpObserver();
