#pragma once
// The lighting editor's effect engine: a worker thread that computes one frame
// of key colours from its own copy of the current light mode, hands a copy of
// it to the owner through colorChanged and sleeps 40 ms. The GUI thread feeds
// it the mode, the devices, the audio level and key presses; stateLock is held
// for a whole frame and for every such update, so a frame never sees half a
// change. The effect computations (lumerathread_effect.cpp) run on the
// engine's state without the thread too, which is how tests and benchmarks
// drive them.

#include <QHash>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "core/device.h"
#include "core/lumera.h"

class LumeraThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int MaxRipples = 256;   // a press beyond this drops the oldest ring

    LumeraThread();
    // Stops the loop and waits for it: a thread object must outlive its loop.
    ~LumeraThread() override;

    // Pause after each frame; tests shorten it before start().
    int framePeriodMs = 40;

    void setLightMode(LumeraMode mode);
    void setDeviceList(QList<Device> list);
    void setVolume(float level);
    float currentVolume() const { return volume.load(); }
    void recordKeyPress(const QString &devName, int index, int state);
    void recordMousePress(const QString &devName, int index, int state);
    // Clears the running flag; the loop returns within one frame. Does not wait.
    void stop();
    // Sets the running flag and starts the thread unless the loop is still
    // going, in which case that loop simply goes on: never two loops, and a
    // loop that was just ending cannot swallow the restart.
    void restart();
    bool runningFlag() const { return running; }
    // Loops currently inside run(); at most one.
    int activeLoops() const { return m_activeLoops; }

    // Source of the pseudo-random numbers (Twinkle start phases, Breath's
    // random colours); by default the platform generator, never seeded.
    void setRandomSource(std::function<int()> source);

    // run()'s body without the pause: one frame under stateLock, returned as a copy.
    LumeraFrame computeFrame();
    // Empties the frame being assembled, as each frame begins.
    void clearFrame();

    // ---- effect computations; computeEffect expects stateLock held (or the
    // thread not running).
    void computeEffect(LumeraEffect &effect, int tran, bool bottom);
    struct KeyRef
    {
        const Device *device = nullptr;
        const KeyBtn *key = nullptr;
    };
    // The first listed device named (or formerly named) devName whose layout
    // holds the key; empty when there is none.
    KeyRef findKey(const QString &devName, int index) const;

    static void blendColor(QColor &color, const QColor &below, int tran);
    static void appendGradient(QVector<QColor> &list, const QColor &start, const QColor &end, int n);
    static void buildBreath(QVector<QColor> &list, const QColor &a, const QColor &b);
    // The 256-entry table of a ribbon whose stops are in ascending order.
    static QVector<QColor> gradientTable(const QList<RibbonItem> &ribbon);
    // Subtracts 255 while above 255.
    static int reduceIndex(int value);
    static QPoint keyCentre(const Device &device, const KeyBtn &key);
    static int wheelValue(const LumeraEffect &effect, const KeyBtn &key, const Device &device);
    static int waveValue(const LumeraEffect &effect, const KeyBtn &key, const Device &device);
    static int spreadValue(const LumeraEffect &effect, const KeyBtn &key, const Device &device);
    static int rippleValue(const LumeraEffect &effect, const RipplePoint &ring, const KeyBtn &key,
                           const Device &device);
    // One frame's step of the effect's own phases (not the shared rings and counters).
    static void advancePhase(LumeraEffect &effect);
    // One frame's step of the shared rings and Reactive counters with an effect's speed.
    void advanceRipples(int speed);
    void advanceReactive(int speed);

    // Copies of the shared state, taken under stateLock.
    LumeraFrame frame() const;
    QList<RipplePoint> ripplePoints() const;
    QMap<QString, QMap<int, int>> keyStateMap() const;
    QMap<QString, QMap<int, int>> keyCounterMap() const;
    QList<LumeraLayer> currentLayers() const;

signals:
    void colorChanged(QMap<QString, QMap<int, QColor>> colorMap);

protected:
    void run() override;

private:
    void rebuildKeyIndex();
    void addRipple(int x, int y);
    int randomModulo(int modulus);
    void randomBreathColors(QColor &a, QColor &b);

    std::atomic<bool> running{false};
    std::atomic<float> volume{0};
    int modeIndex = 0;
    QString modeName;
    QList<LumeraLayer> layers;
    QList<Device> deviceList;
    QMap<QString, QMap<int, int>> keyStates;    // 0 pressed, 1 released
    QMap<QString, QMap<int, int>> keyCounters;  // Reactive's fade per key
    QList<RipplePoint> ripples;                 // oldest first
    LumeraFrame colorMap;
    int lastDeviceCount = 0;   // devices the effects coloured when the black fill last ran
    // A standard mutex rather than QMutex: thread sanitizer builds see its
    // ordering, and the Qt library they link is not instrumented.
    mutable std::mutex stateLock;

    // findKey's answers by name or old name: the key indexes in ascending
    // order with their positions in deviceList and its key list. Rebuilt with
    // deviceList. A sorted array rather than a hash: every frame looks up
    // every key of every zone, and the array stays in the cache.
    struct KeyPlace
    {
        int index;
        int device;
        int key;
    };
    // What a key of the frame in progress holds, beside its place: the frame
    // keeps last frame's nodes and overwrites them, so whether a key is in
    // this frame yet is told by the frame number rather than by colorMap.
    struct Painted
    {
        QColor colour;
        quint64 frame = 0;
    };
    struct KeyPlaces
    {
        QVector<KeyPlace> places;
        QVector<Painted> painted;   // parallel to places
        Painted &paintedAt(const KeyPlace &place) { return painted[int(&place - places.constData())]; }
        const Painted &paintedAt(const KeyPlace &place) const { return painted.at(int(&place - places.constData())); }
    };
    static const KeyPlace *findPlace(const KeyPlaces &places, int index);
    QHash<QString, KeyPlaces> m_keyIndex;

    // The frame in progress: its number, the names it has an entry for. A new
    // frame leaves colorMap's nodes in place; endFrame drops what it did not set.
    void beginFrame();
    bool framed(const QString &devName) const;
    QMap<int, QColor> &frameEntry(const QString &devName);
    void paint(QMap<int, QColor> &entry, KeyPlaces &layout, const KeyPlace &place, const QColor &colour);
    void endFrame();
    void markPainted();
    quint64 m_frame = 1;
    std::vector<QString> m_framed;

    // The tables of the ribbons the effects used last: the same ribbon gives
    // the same table frame after frame.
    const QVector<QColor> &tableOf(const QList<RibbonItem> &ribbon);
    QList<QPair<QList<RibbonItem>, QVector<QColor>>> m_tables;
    std::function<int()> m_random;

    // Guards the decision of a loop to end against restart().
    std::mutex m_loopLock;
    bool m_loopEnding = false;
    std::atomic<int> m_activeLoops{0};
};
