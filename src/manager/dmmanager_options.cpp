// The mouse's options: report rate, angle correction, DPI stages and the
// steps the device's DPI keys take through them.

#include "manager/dmmanager.h"

#include "manager/optionreports.h"

namespace {

// The DPI keys step through positions 0 to 4; 5 is the sniper stage.
constexpr int LastKeyStage = 4;

// A position the profile does not hold counts as switched off.
bool inUse(const QList<DpiLevel> &levels, int position)
{
    return position >= 0 && position < levels.size() && levels.at(position).state != 1;
}

// Matches the index stored in the level, not its place in the list as inUse does; an empty list
// gives false.
bool hasLevel(const QList<DpiLevel> &levels, int index)
{
    for (const DpiLevel &level : levels) {
        if (level.index == index)
            return true;
    }
    return false;
}

} // namespace

void DMManager::sendReportRate(DeviceConfig config)
{
    const ReportItem r = OptionReports::reportRate(config);
    sendReport(r.data.data(), r.type, r.delay);
}

void DMManager::sendCorrection(DeviceConfig config)
{
    const ReportItem r = OptionReports::correction(config);
    sendReport(r.data.data(), r.type, r.delay);
}

void DMManager::sendDpiIndex(DeviceConfig config)
{
    const ReportItem r = OptionReports::dpiIndex(config);
    sendReport(r.data.data(), r.type, r.delay);
}

void DMManager::sendDpiLevels(DeviceConfig config)
{
    const ReportItem r = OptionReports::dpiTable(config);
    sendReport(r.data.data(), r.type, r.delay);
}

void DMManager::sendTransientDpiIndex(int level)
{
    if (!hasLevel(currentConfig.dpiLevels, level))
        return;
    const ReportItem r = OptionReports::transientDpiIndex(level);
    sendReport(r.data.data(), r.type, r.delay);
}

void DMManager::setReportRate(int value)
{
    currentConfig.reportRate = value;
    // When this gives false the mouse is sent nothing, though currentConfig already holds the new
    // value.
    if (!saveConfigServing())
        return;
    sendReportRate(currentConfig);
}

void DMManager::setCorrection(int value)
{
    currentConfig.correction = value;
    if (!saveConfigServing())
        return;
    sendCorrection(currentConfig);
}

// Takes no index: the caller must have put it into currentConfig.dpiIndex beforehand. The save is
// attempted whether or not the index is to be sent.
void DMManager::setDpiIndex(bool send)
{
    if (!saveConfigServing())
        return;
    if (send)
        sendDpiIndex(currentConfig);
}

void DMManager::setDpiLevels(bool send)
{
    if (!send) {
        saveConfigWithoutUpload();
        return;
    }
    if (!saveConfigServing())
        return;
    sendDpiLevels(currentConfig);
}

// The step that cycling, raising and lowering share. dpiChanged comes last and is skipped, with
// the send, when saving gives false.
void DMManager::takeDpiIndex(int position)
{
    currentConfig.dpiIndex = position;
    if (!saveConfigServing())
        return;
    sendDpiIndex(currentConfig);
    emit dpiChanged(position);
}

void DMManager::cycleDpiIndex()
{
    const QList<DpiLevel> &levels = currentConfig.dpiLevels;
    const int cur = currentConfig.dpiIndex;
    if (!hasLevel(levels, cur))
        return;
    // From stage 3 with 4 off, n goes to 4, then wraps to 0, which is taken if in use. From the
    // sniper stage 5 the first candidate is also 0, as 6 is past LastKeyStage.
    const auto next = [](int n) { return n > LastKeyStage ? 0 : n; };
    int n = next(cur + 1);
    // At most one round; with every other stage off it ends on the current one.
    for (int steps = 0; steps <= LastKeyStage && !inUse(levels, n) && n != cur; ++steps)
        n = next(n + 1);
    // With stages 0 to 4 all off and the sniper stage current, the loop stops on an unused stage
    // other than cur, and nothing changes.
    if (inUse(levels, n) || n == cur)
        takeDpiIndex(n);
}

void DMManager::raiseDpiIndex()
{
    const QList<DpiLevel> &levels = currentConfig.dpiLevels;
    const int cur = currentConfig.dpiIndex;
    if (!hasLevel(levels, cur))
        return;
    // No wrap: from 1 with 2 off it takes 3 if that is in use, and from 4 or 5 the loop body never
    // runs.
    for (int n = cur + 1; n <= LastKeyStage; ++n) {
        if (inUse(levels, n)) {
            takeDpiIndex(n);
            return;
        }
    }
}

void DMManager::lowerDpiIndex()
{
    const QList<DpiLevel> &levels = currentConfig.dpiLevels;
    const int cur = currentConfig.dpiIndex;
    if (!hasLevel(levels, cur))
        return;
    // Going down from the sniper stage starts at 4; at 0 there is nothing lower and the call has
    // no effect.
    for (int n = cur - 1; n >= 0; --n) {
        if (inUse(levels, n)) {
            takeDpiIndex(n);
            return;
        }
    }
}
