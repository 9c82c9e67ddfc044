#pragma once
// What tests replace and observe in the runtime. Each service has a real implementation
// installed by default; installing nullptr puts it back.
#include "runtime/Checked.h"

#include <string>
#include <vector>

struct InstanceService {
    virtual ~InstanceService() = default;
    virtual bool AnotherCopyRuns() = 0;
};
void InstallInstanceService(InstanceService* service);

struct MessageBoxService {
    virtual ~MessageBoxService() = default;
    virtual Integer Show(const std::string& prompt, Integer buttons, const std::string& title) = 0;
};
void InstallMessageBoxService(MessageBoxService* service);

// Screen size in twips and the pixel size in twips.
struct ScreenMetricsService {
    virtual ~ScreenMetricsService() = default;
    virtual Single Width() = 0;
    virtual Single Height() = 0;
    virtual Single TwipsX() = 0;
    virtual Single TwipsY() = 0;
};
void InstallScreenMetrics(ScreenMetricsService* service);

// The minimum frame time of PumpEvents (20 ms by default); 0 turns pacing off.
void SetMinimumFrameTime(int milliseconds);

// A start-up run inside a test process (a QApplication must exist, on any platform).
struct StartupOutcome {
    enum class Kind { Returned, Ended, Error } kind = Kind::Returned;
    int errorNumber = 0;                   // with Kind::Error
    std::vector<std::string> loadedForms;  // forms loaded when the start-up procedure finished
};
StartupOutcome RunStartupForTest(const std::string& commandLine, void (*startup)());

// Destroys every form instance and sets the program's state back to a fresh start.
void ResetProgramForTest();

// Sees every Form::DrawPicture call, before it draws (twips, as the caller gave them).
struct DrawObserver {
    virtual ~DrawObserver() = default;
    virtual void DrawPicture(const void* form, const void* pictureData, Single x, Single y,
                             Single width, Single height) = 0;
};
void InstallDrawObserver(DrawObserver* observer);

// Sees every PumpEvents call.
struct PumpObserver {
    virtual ~PumpObserver() = default;
    virtual void Pumped() = 0;
};
void InstallPumpObserver(PumpObserver* observer);
