#pragma once
// What the editor's keyboard, mouse and headset canvases share. A canvas shows
// one device on the editor's board in three layers: one LED dot per key or
// zone at the bottom, the device picture with transparent holes above it, and
// one transparent checkable button per key or zone on top. The frame under
// them paints the dots and the picture in one pass; the buttons take clicks.
// The editor page selects, previews and clears keys through the operations
// below, hands it every colour frame, and hears the buttons' clicks and hovers
// as signals that name the device and the key. The subclasses say which keys
// become dots and buttons, where they go and how a button looks.

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QRegion>
#include <QVariant>
#include <QWidget>

#include <vector>

#include "core/device.h"

class QLabel;
class LumeraButton;

namespace Ui {
class LumeraCanvas;
}

class LumeraCanvas : public QWidget
{
    Q_OBJECT

public:
    ~LumeraCanvas() override;

    // Stores the scale (zoom step times scaleFactor); nothing is laid out again.
    void setScale(float scale);
    float scale() const { return m_scale; }
    // Builds the canvas for the device; called once.
    void setDevice(const Device &device);
    // Lays everything out again at a new scale; selections stay.
    void rescale(float scale);

    QString deviceName() const { return m_device.name; }
    QList<KeyBtn> keyBtnList() const;
    QList<KeyBtn> checkedKeyBtns() const;

    // Checks and selects exactly the listed keys.
    void setSelectedKeys(const QList<int> &indexes);
    void setAllChecked(bool on);
    // Preview of an effect zone: checks the listed keys; leaving unchecks them,
    // sparing the selected ones while the canvas shows a selected zone.
    void hoverKeys(const QList<int> &indexes);
    void leaveKeys(const QList<int> &indexes);
    // Rubber band: `position` is the canvas's place on the board, `from` and
    // `to` the drag's corners in board coordinates. Checks the buttons whose
    // centre lies inside; sets `anyChecked` when one was, never clears it.
    void selectInRect(const QPoint &position, const QPoint &from, const QPoint &to, bool &anyChecked);
    void clearSelection();
    void uncheckButtons();
    void setButtonsCheckable(bool checkable);
    void setButtonsVisible(bool visible);
    void setZoneSelected(bool selected) { m_zoneSelected = selected; }
    bool zoneSelected() const { return m_zoneSelected; }
    // The dashed frame of the move tool; while it shows, the board stays
    // transparent.
    void setMoveFrame(bool on);
    // The plain colour beneath the canvas, painted by its board (see
    // DotBoard::setBackdrop); invalid leaves the canvas transparent.
    void setBackdrop(const QColor &colour);
    // One colour frame: each dot takes its key's colour, or turns transparent
    // when the frame has none for it. Only the dots whose colour changed are
    // repainted, together: their area of the frame (the rectangle around
    // them when many changed), painted by the frame.
    void setColorMap(const QMap<int, QColor> &colours);
    // The same, leaving the repaint to the caller: returns the area to hand
    // to repaintDots, so that a page holding several canvases can paint them
    // all in one pass.
    QRegion takeColorMap(const QMap<int, QColor> &colours);
    // Repaints that area at once.
    void repaintDots(const QRegion &area);

    // Wait between a picture download and the reload; tests shorten it.
    int reloadDelayMs = 2000;

signals:
    void btn_clicked(QString name, int index);
    void btn_hover(QString name, int index);
    void btn_leave(QString name, int index);

public slots:
    void button_clicked(int index);
    void button_hover(int index);
    void button_leave(int index);
    // Rebuilds dots, picture and buttons after the device's pictures arrived.
    void onTimerOut();

protected:
    enum class Kind { Keyboard, Mouse, Handset };
    LumeraCanvas(Kind kind, const char *name, const QSize &size, QWidget *parent);

    // Truncation toward zero, as every length of the canvas is cut.
    static int cut(float value) { return int(value); }
    // The device's pictures folder ("<data>/image/<name>/"), empty for an unsafe name.
    QString pictureFolder() const { return m_pictureFolder; }
    // A picture from the data folder scaled to `size`, ignoring its aspect ratio;
    // null when missing. Kept while the file is unchanged.
    QPixmap zonePicture(const QString &path, const QSize &size);
    // The opaque part of that picture.
    QRegion zoneRegion(const QString &path, const QSize &size);

    // The mouse's and headset's button look. A "light" zone shows its own
    // picture, number key index - `pictureOffset`, while hovered or checked and
    // reacts only where that picture is opaque; "logo" and "scroll" get an
    // accent border and fill.
    void applyZoneStyle(LumeraButton *button, int pictureOffset);
    static QString lightZoneStyle(const QString &picturePath);

    // Checks and selects (on) or unchecks and unselects (off) the buttons of one
    // element kind, or of the listed keys; the others keep their state.
    void setKindChecked(const QString &tag, bool on);
    void setListedChecked(const QList<int> &indexes, bool on);

    // Which keys of the device get a dot and a button.
    virtual bool hasItem(const KeyBtn &key) const = 0;
    // A new dot for the key, placed and given its first colour.
    virtual QLabel *newDot(QWidget *frame, const KeyBtn &key) = 0;
    // Places an existing dot for the current scale during a rescale.
    virtual void rescaleDot(QLabel *dot, const KeyBtn &key) = 0;
    // Gives the dot its colour without repainting it; true when it changed.
    virtual bool storeDotColor(QLabel *dot, const QColor &colour) = 0;
    // What the dot shows at its size and colour; held until the next ask.
    virtual const QImage &dotImage(const QLabel *dot) const = 0;
    virtual QRect buttonRect(const KeyBtn &key) const = 0;
    // Gives the button the canvas's style for the current scale.
    virtual void restyle(LumeraButton *button) = 0;
    // Run before dots are placed at a build or a rescale.
    virtual void prepareLayout() {}

    Device m_device;
    float m_scale = 1.0f;
    QList<LumeraButton *> m_buttons;

private:
    // The dots by key, in key order. A colour frame walks them beside its own
    // key-ordered map 25 times a second; an array keeps the walk in one run
    // of memory where a map's nodes lie scattered.
    struct KeyedDot
    {
        int key;
        QLabel *dot;
    };
    // As made, the order they are painted in, each with its mask as last laid
    // out: a widget hands out a fresh copy of its mask on every ask.
    struct PaintedDot
    {
        QLabel *dot;
        QRegion mask;
        bool masked;
    };
    QLabel *dotFor(int key) const;
    void noteDotMasks();

    std::vector<KeyedDot> m_dots;
    std::vector<PaintedDot> m_dotOrder;

    void setSizeAndMargin();
    void buildItems();
    void placePicture();
    void paintItems(QPainter &painter, const QRegion &region);
    void restyleAll();
    void setChecked(LumeraButton *button, bool on, bool select);
    void onImageEvent(QVariant value);

    struct CachedPicture
    {
        qint64 bytes = -1;
        QDateTime modified;
        QPixmap pixmap;
        QRegion region;
        bool hasRegion = false;
    };
    CachedPicture &cached(const QString &path, const QSize &size);

    Ui::LumeraCanvas *ui;
    Kind m_kind;
    QLabel *m_picture = nullptr;
    bool m_zoneSelected = false;
    bool m_moveFrame = false;
    QColor m_backdrop;
    QString m_lastImageName;
    QString m_pictureFolder;
    QHash<QString, CachedPicture> m_pictures;
};
