/*
 * Runs the loop that builds colour frames and guards what the frames are built from. Setters and
 * press recorders change the mode, devices, key states and rings under stateLock; computeFrame
 * takes the same lock, paints the layers from last to first into colorMap, blanks devices that
 * lost their colour and prunes what this frame did not paint. Frames reuse the nodes of the
 * previous one, so a key counts as painted only when its stamp equals m_frame. A separate lock,
 * m_loopLock, settles whether the loop ends or a restart keeps it going.
 */
#include "lumera/lumerathread.h"

#include <QDebug>
#include <mutex>

#include <algorithm>
#include <cstdlib>

LumeraThread::LumeraThread()
    : QThread(nullptr)
    , m_random([] { return std::rand(); })
{
    // A queued connection looks up the argument's type by name, so the frame type must be
    // registered before the worker's first colorChanged can reach another thread.
    qRegisterMetaType<LumeraFrame>(LumeraFrameTypeName);
    // Set before the thread starts: run() tests the flag first and would return without a frame if
    // it were still false.
    running = true;
}

LumeraThread::~LumeraThread()
{
    // The flag has to be cleared first; waiting on a loop still told to run would block for good.
    stop();
    wait();
}

void LumeraThread::run()
{
    {
        std::unique_lock<std::mutex> loop(m_loopLock);
        m_loopEnding = false;
    }
    ++m_activeLoops;
    for (;;) {
        {
            // Decided under the lock restart() takes, so a restart either
            // keeps this loop going or sees it ending.
            std::unique_lock<std::mutex> loop(m_loopLock);
            if (!running) {
                m_loopEnding = true;
                break;
            }
        }
        const LumeraFrame copy = computeFrame();
        // computeFrame has already released stateLock here, so a directly connected slot may call
        // the locking getters without deadlock.
        emit colorChanged(copy);
        msleep(static_cast<unsigned long>(framePeriodMs));
    }
    --m_activeLoops;
}

LumeraFrame LumeraThread::computeFrame()
{
    std::lock_guard<std::mutex> lock(stateLock);
    beginFrame();

    bool anyOn = false;
    const int last = layers.size() - 1;
    // The last layer is the bottom one, and each layer above blends over what is painted so far.
    // The bottom role goes by position, so with the last layer switched off the next one up blends
    // over opaque black rather than transparent.
    for (int i = last; i >= 0; --i) {
        LumeraLayer &layer = layers[i];
        if (!layer.power)
            continue;
        anyOn = true;
        for (LumeraEffect &effect : layer.effects)
            computeEffect(effect, layer.tran, i == last);
    }

    // Devices that no effect colours any more get one frame of transparent
    // black so they go dark; after that they are left out.
    const int coloured = int(m_framed.size());
    // Falling from two coloured devices to one makes 1 differ from the stored 2, so the other
    // device is painted transparent; the next frame compares 1 with 1 and endFrame drops it. With
    // no layer on, the condition holds in every frame.
    if (layers.isEmpty() || !anyOn || coloured != lastDeviceCount) {
        lastDeviceCount = coloured;
        const QColor transparent(0, 0, 0, 0);
        for (const Device &device : qAsConst(deviceList)) {
            if (framed(device.name))
                continue;
            QMap<int, QColor> &keys = frameEntry(device.name);
            KeyPlaces &layout = m_keyIndex[device.name];
            for (const KeyBtn &key : device.keys) {
                if (const KeyPlace *place = findPlace(layout, key.index))
                    paint(keys, layout, *place, transparent);
            }
        }
    }
    endFrame();
    return colorMap;
}

void LumeraThread::clearFrame()
{
    std::lock_guard<std::mutex> lock(stateLock);
    colorMap.clear();
    beginFrame();
}

void LumeraThread::beginFrame()
{
    // Raising the number makes every earlier stamp stale at once, without touching colorMap's
    // nodes.
    ++m_frame;
    m_framed.clear();
}

bool LumeraThread::framed(const QString &devName) const
{
    return std::find(m_framed.cbegin(), m_framed.cend(), devName) != m_framed.cend();
}

QMap<int, QColor> &LumeraThread::frameEntry(const QString &devName)
{
    if (!framed(devName))
        m_framed.push_back(devName);
    return colorMap[devName];
}

void LumeraThread::paint(QMap<int, QColor> &entry, KeyPlaces &layout, const KeyPlace &place,
                         const QColor &colour)
{
    Painted &painted = layout.paintedAt(place);
    painted.colour = colour;
    painted.frame = m_frame;
    // Last frame's node for the key, when there is one, takes the colour.
    entry[place.index] = colour;
}

void LumeraThread::endFrame()
{
    for (auto dev = colorMap.begin(); dev != colorMap.end();) {
        if (!framed(dev.key())) {
            dev = colorMap.erase(dev);
            continue;
        }
        const auto layout = m_keyIndex.constFind(dev.key());
        QMap<int, QColor> &keys = dev.value();
        if (layout == m_keyIndex.cend()) {
            keys.clear();
            ++dev;
            continue;
        }
        // Both in ascending key order: one walk through the two.
        const KeyPlace *place = layout->places.cbegin();
        const KeyPlace *const end = layout->places.cend();
        for (auto it = keys.begin(); it != keys.end();) {
            // With places 3, 5, 9 and keys 3 and 9, the walk skips 5 on the way to 9; a key that
            // has no place or an older stamp is erased.
            while (place != end && place->index < it.key())
                ++place;
            const bool set = place != end && place->index == it.key() && layout->paintedAt(*place).frame == m_frame;
            it = set ? std::next(it) : keys.erase(it);
        }
        ++dev;
    }
}

void LumeraThread::setLightMode(LumeraMode mode)
{
    qDebug() << "setLightMode";
    std::lock_guard<std::mutex> lock(stateLock);
    keyStates.clear();
    keyCounters.clear();
    ripples.clear();
    modeIndex = mode.index;
    modeName = mode.name;
    layers = mode.layers;

    for (LumeraLayer &layer : layers) {
        if (!layer.power)
            continue;
        for (LumeraEffect &effect : layer.effects) {
            // Neighbour swaps on strictly greater only: equal stops keep their
            // order, and a position that compares with nothing stays put.
            QList<RibbonItem> &stops = effect.ribbon;
            // gradientTable needs ascending stops. Each pass carries the largest remaining
            // position to the end, so the next can stop one short, and a pass without a swap ends
            // the sort. Layers that are off are skipped, as computeFrame does not compute their
            // effects.
            for (int pass = 0; pass < stops.size(); ++pass) {
                bool swapped = false;
                for (int j = 0; j + 1 < stops.size() - pass; ++j) {
                    if (stops.at(j).point > stops.at(j + 1).point) {
                        stops.swapItemsAt(j, j + 1);
                        swapped = true;
                    }
                }
                if (!swapped)
                    break;
            }
            if (effect.mode == EffectTwinkle) {
                // Each key starts at its own phase of 0 to 255, which spreads the keys over the
                // table instead of letting them change in step.
                effect.twinklePhases.clear();
                for (auto it = effect.zone.cbegin(); it != effect.zone.cend(); ++it) {
                    QMap<int, int> phases;
                    for (int key : it.value())
                        phases.insert(key, randomModulo(256));
                    effect.twinklePhases.insert(it.key(), phases);
                }
            }
        }
    }
}

void LumeraThread::setDeviceList(QList<Device> list)
{
    std::lock_guard<std::mutex> lock(stateLock);
    // The index holds positions in deviceList, so it is rebuilt from the new list before anything
    // is looked up, and markPainted then works on the new places.
    deviceList = list;
    rebuildKeyIndex();
    markPainted();
}

void LumeraThread::markPainted()
{
    // The new places start unpainted; what the frame holds so far still counts
    // as set, as it would had the places stayed.
    for (auto dev = colorMap.cbegin(); dev != colorMap.cend(); ++dev) {
        const auto layout = m_keyIndex.find(dev.key());
        if (layout == m_keyIndex.end())
            continue;
        for (auto it = dev->cbegin(); it != dev->cend(); ++it) {
            if (const KeyPlace *place = findPlace(*layout, it.key())) {
                Painted &painted = layout->paintedAt(*place);
                painted.colour = it.value();
                painted.frame = m_frame;
            }
        }
    }
}

void LumeraThread::setVolume(float level)
{
    volume = level;
}

void LumeraThread::recordKeyPress(const QString &devName, int index, int state)
{
    std::lock_guard<std::mutex> lock(stateLock);
    if (index < 0)
        return;

    // These keyboards report a key by its second index; the engine keys by light index.
    for (const Device &device : qAsConst(deviceList)) {
        if (device.name != devName || device.model != 4)
            continue;
        for (const KeyBtn &key : device.keys) {
            if (key.index2 == index) {
                index = key.lightIndex;
                break;
            }
        }
        break;
    }

    keyStates[devName][index] = state;
    // The counter is zeroed on press and on release alike; advanceReactive counts only released
    // keys, so the fade starts at the release.
    keyCounters[devName][index] = 0;
    if (state != 0)
        return;

    for (const Device &device : qAsConst(deviceList)) {
        if (device.name != devName)
            continue;
        for (const KeyBtn &key : device.keys) {
            if (key.index == index) {
                const QPoint c = keyCentre(device, key);
                addRipple(c.x(), c.y());
                return;
            }
        }
        addRipple(0, 0);
        return;
    }
}

void LumeraThread::recordMousePress(const QString &devName, int index, int state)
{
    std::lock_guard<std::mutex> lock(stateLock);
    if (index < 0)
        return;

    // A mouse lights as one unit, whichever button went down.
    QMap<int, int> &states = keyStates[devName];
    QMap<int, int> &counters = keyCounters[devName];
    for (int zone = 1000; zone <= 1029; ++zone) {
        states[zone] = state;
        counters[zone] = 0;
    }
    if (state != 0)
        return;

    for (const Device &device : qAsConst(deviceList)) {
        if (device.name == devName) {
            addRipple(device.point.x() + device.width / 2, device.point.y() + device.height / 2);
            return;
        }
    }
}

void LumeraThread::stop()
{
    running = false;
}

void LumeraThread::restart()
{
    for (;;) {
        std::unique_lock<std::mutex> loop(m_loopLock);
        running = true;
        if (!isRunning()) {
            // Left true by the former loop and cleared here as well as in run(): a second
            // restart() arriving before the new thread reaches run() would otherwise take the new
            // loop for an ending one.
            m_loopEnding = false;
            start();
            return;
        }
        // Started but not yet looping, or looping: it sees the flag.
        if (!m_loopEnding)
            return;
        // The loop has decided to end and is returning: start anew once it has.
        loop.unlock();
        // Waits at most 5 ms, then goes round and decides afresh, setting the flag again whatever
        // happened in between.
        wait(5);
    }
}

void LumeraThread::setRandomSource(std::function<int()> source)
{
    std::lock_guard<std::mutex> lock(stateLock);
    m_random = std::move(source);
}

// The pointers lead into deviceList and hold only until setDeviceList replaces it, so a caller has
// to hold stateLock or have the thread stopped.
LumeraThread::KeyRef LumeraThread::findKey(const QString &devName, int index) const
{
    const auto byName = m_keyIndex.constFind(devName);
    if (byName == m_keyIndex.cend())
        return {};
    const KeyPlace *place = findPlace(*byName, index);
    if (!place)
        return {};
    const Device &device = deviceList.at(place->device);
    return {&device, &device.keys.at(place->key)};
}

const LumeraThread::KeyPlace *LumeraThread::findPlace(const KeyPlaces &layout, int index)
{
    const QVector<KeyPlace> &places = layout.places;
    // Relies on ascending order without duplicate indexes, which rebuildKeyIndex provides; a miss,
    // including one past the end, gives null.
    const auto found = std::lower_bound(places.cbegin(), places.cend(), index,
                                        [](const KeyPlace &place, int i) { return place.index < i; });
    return found != places.cend() && found->index == index ? &*found : nullptr;
}

void LumeraThread::rebuildKeyIndex()
{
    // First device in list order, first key in layout order, as a linear
    // search would find them: a stable sort keeps that order among equal
    // indexes, and the first of each run stays.
    m_keyIndex.clear();
    for (int d = 0; d < deviceList.size(); ++d) {
        const Device &device = deviceList.at(d);
        // A device answers to both names. Where these are equal its keys are listed twice, and the
        // removal of duplicates below leaves one place each.
        for (const QString &name : {device.name, device.oldname}) {
            QVector<KeyPlace> &places = m_keyIndex[name].places;
            for (int k = 0; k < device.keys.size(); ++k)
                places.append({device.keys.at(k).index, d, k});
        }
    }
    for (KeyPlaces &layout : m_keyIndex) {
        QVector<KeyPlace> &places = layout.places;
        std::stable_sort(places.begin(), places.end(),
                         [](const KeyPlace &a, const KeyPlace &b) { return a.index < b.index; });
        places.erase(std::unique(places.begin(), places.end(),
                                 [](const KeyPlace &a, const KeyPlace &b) { return a.index == b.index; }),
                     places.end());
        // New entries carry frame 0 while m_frame starts at 1, so nothing counts as painted until
        // paint() or markPainted() stamps it.
        layout.painted.resize(places.size());
    }
}

void LumeraThread::addRipple(int x, int y)
{
    // Without a Ripple effect nothing ages the rings, so the list is bounded here.
    if (ripples.size() >= MaxRipples)
        ripples.removeFirst();
    ripples.append({0, x, y});
}

LumeraFrame LumeraThread::frame() const
{
    std::lock_guard<std::mutex> lock(stateLock);
    return colorMap;
}

QList<RipplePoint> LumeraThread::ripplePoints() const
{
    std::lock_guard<std::mutex> lock(stateLock);
    return ripples;
}

QMap<QString, QMap<int, int>> LumeraThread::keyStateMap() const
{
    std::lock_guard<std::mutex> lock(stateLock);
    return keyStates;
}

QMap<QString, QMap<int, int>> LumeraThread::keyCounterMap() const
{
    std::lock_guard<std::mutex> lock(stateLock);
    return keyCounters;
}

QList<LumeraLayer> LumeraThread::currentLayers() const
{
    std::lock_guard<std::mutex> lock(stateLock);
    return layers;
}
