#pragma once
// The home page: over a picture carousel, a panel with one row per known
// device (connected devices first), two arrows that scroll the rows, the
// store button (Simplified Chinese only) and the carousel's page indicators.
// The carousel lists its pictures' files and reads a picture only when it is
// about to show it (the current one and the next), so a folder of hundreds
// costs the start no more than a few and only two are ever held decoded.

#include <QList>
#include <QModelIndex>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "core/device.h"
#include "page/pagescale.h"

class QGraphicsOpacityEffect;
class QLabel;
class QParallelAnimationGroup;
class QStandardItemModel;

namespace Ui {
class PageHome;
}

class PageHome : public QWidget
{
    Q_OBJECT

public:
    explicit PageHome(QWidget *parent = nullptr);
    ~PageHome() override;

    // Replaces the rows: connected devices first, then the others, each
    // group keeping the order given (see orderDevices).
    void setDeviceList(QList<Device> devices);
    void refreshItems();
    void setLanguage();
    // Both halves below, as a new scale factor asks.
    void setScale();
    // What the scale brings that others see: lists, models and ranges filled,
    // the page's state shown in them, signals sent. Runs at construction and
    // at every scale change, also while the page waits for its first showing.
    void setScaleContent();
    // Sizes, fonts and style sheets only: in the window's stack a page is laid
    // out when it first comes on screen.
    void layOut();
    // Lays the page out when the scale changed since it last was, or it never was.
    void ensureScaled()
    {
        if (!m_pageScale.upToDate())
            layOut();
    }
    void setZoom(float factor);
    // Lists the carousel pictures, then checks the archive for newer ones.
    void loadAdImages();
    void checkAdImages();

    // The devices in the order of their rows.
    QList<Device> deviceList() const { return m_devices; }
    // An opened device goes in front of the first device that is not opened
    // (at the front when there is none); the others are appended.
    static QList<Device> orderDevices(const QList<Device> &devices);

    // Carousel state: the pictures' files in the order shown, and the index
    // of the one being shown.
    const QStringList &pictureFiles() const { return m_files; }
    int currentPicture() const { return m_current; }
    // How many times a picture file was read so far.
    int picturesRead() const { return m_reads; }
    // Runs only while the page is on screen.
    const QTimer &carouselTimer() const { return m_timer; }

    // Length of one cross-fade in milliseconds; tests shorten it.
    int fadeMs = 500;

signals:
    void itemClicked(QString pid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onTimerOut();
    void onAnimationFinished();
    void relistPictures();
    void onBtnUpClicked();
    void onBtnDownClicked();
    void on_listView_clicked(QModelIndex index);
    void on_btnMall_clicked();
    void on_imageBar_clicked(int index);

private:
    void listAdImages();
    void onImageEvent(QVariant value);
    // The rows rebuilt whole from m_devices. A row may wait for the web
    // service while it is made: a rebuild asked for meanwhile runs once the
    // current one is done, so no waiting row is destroyed.
    void rebuildRows();
    // Indicators, layers and current picture for the pictures just listed.
    void presentPictures();
    // The same from the start, in the middle of a fade too.
    void presentAfresh();
    int nextPicture(int k) const;
    // Reads picture k from its file. One that has gone (a newer set was
    // unpacked since the listing) has the folder listed again once the
    // current slot is done.
    QPixmap picture(int k);
    void placeLayers();

    Ui::PageHome *ui;
    float m_zoom = 1.0f;
    QStringList m_pendingImages;
    int m_current = 0;
    QStringList m_files;
    int m_reads = 0;
    bool m_relistQueued = false;
    QLabel *m_layerA = nullptr;
    QLabel *m_layerB = nullptr;
    QGraphicsOpacityEffect *m_effectA = nullptr;
    QGraphicsOpacityEffect *m_effectB = nullptr;
    QTimer m_timer;
    QParallelAnimationGroup *m_fade = nullptr;
    QLabel *m_upArrow = nullptr;
    QLabel *m_downArrow = nullptr;
    QList<Device> m_devices;
    QStandardItemModel *m_model = nullptr;
    bool m_rebuilding = false;
    bool m_rebuildAgain = false;

    PageScale m_pageScale;
    // The rows are made at a scale: a layout at the same scale keeps them.
    PageScale m_rowsScale;
};
