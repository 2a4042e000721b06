/*
 * Runs two parts on one page: the device rows, rebuilt whole from m_devices, and a carousel of two
 * stacked labels whose opacity effects cross-fade. The folder is listed into m_files, and
 * m_current is the index marked in the indicator bar; one layer shows it while the transparent one
 * already holds the next picture. A timer tick advances m_current and starts a fade, and the end
 * of the fade reloads the layer that went dark. Image broadcasts only collect in m_pendingImages
 * until a tick, which then rebuilds the rows and lists the folder again.
 */
#include "page/home/pagehome.h"
#include "ui_pagehome.h"

#include "core/global.h"
#include "core/product.h"
#include "core/quorbroadcast.h"
#include "manager/resourcesync.h"
#include "page/home/homelistitem.h"
#include "widget/widgetstyle.h"
#include "widget/mstackedwidget.h"
#include "widget/visibletimer.h"
#include "widget/weblink.h"

#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QTimer>

#include <utility>

namespace {

const QString adsArchive = QStringLiteral("image_ads.zip");
const QString adsKey = QStringLiteral("/image/ads");

// Reads dataPath at each call; a file-level constant would fix its value while the program is
// still starting.
QString adsFolder()
{
    return dataPath + QStringLiteral("/image/ads");
}

QLabel *newLayer(QWidget *parent, const char *name)
{
    auto *layer = new QLabel(parent);
    layer->setObjectName(QLatin1String(name));
    layer->setGeometry(scaledRect(0, 0, 1280, 564));
    layer->setScaledContents(true);
    layer->show();
    return layer;
}

// A label has no clicked signal, so hover and press are picked up by the event filter given here.
QLabel *newArrow(QWidget *parent, const char *name, QObject *filter)
{
    auto *arrow = new QLabel(parent);
    arrow->setObjectName(QLatin1String(name));
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->installEventFilter(filter);
    return arrow;
}

} // namespace

PageHome::PageHome(QWidget *parent)
    : QWidget(MStackedWidget::pageParent(parent))
    , ui(new Ui::PageHome)
{
    ui->setupUi(this);
    m_pendingImages.clear();
    if (QuorBroadcast *bus = QuorBroadcast::instance())
        bus->subscribe(CUSTOM_EVENT_IMAGE, this, &PageHome::onImageEvent);

    m_layerA = newLayer(ui->frame, "layerA");
    m_layerB = newLayer(ui->frame, "layerB");
    // The archive check goes on in the background.
    loadAdImages();
    // Called directly and not through presentAfresh, which needs the effects and the fade group
    // that are created only below.
    presentPictures();
    m_effectA = new QGraphicsOpacityEffect(m_layerA);
    // Between fades one layer is at 1.0 and the other at 0.0. The slots compare with these exact
    // values to tell which layer is in front, so both have to start there.
    m_effectA->setOpacity(1.0);
    m_layerA->setGraphicsEffect(m_effectA);
    m_effectB = new QGraphicsOpacityEffect(m_layerB);
    m_effectB->setOpacity(0.0);
    m_layerB->setGraphicsEffect(m_effectB);

    m_fade = new QParallelAnimationGroup(this);
    connect(m_fade, &QParallelAnimationGroup::finished, this, &PageHome::onAnimationFinished);
    m_timer.setInterval(5000);
    connect(&m_timer, &QTimer::timeout, this, &PageHome::onTimerOut);
    // The pictures change only while the page is on screen; the names of
    // downloaded pictures wait for the first tick after it is shown again.
    new VisibleTimer(&m_timer, this);

    m_upArrow = newArrow(ui->leftLayout, "upArrow", this);
    m_downArrow = newArrow(ui->leftLayout, "downArrow", this);
    // Has to come last: layOut touches both layers and both arrows.
    setScale();
}

PageHome::~PageHome()
{
    delete ui;
}

// ---- device rows --------------------------------------------------------------

QList<Device> PageHome::orderDevices(const QList<Device> &devices)
{
    QList<Device> ordered;
    // Closed A, opened B, opened C, closed D give B, C, A, D: B goes in before A, C before A
    // again, D at the end. Opened B and C alone give C, B, as each finds only opened devices and
    // goes to the front.
    for (const Device &device : devices) {
        if (!device.opened) {
            ordered.append(device);
            continue;
        }
        int at = 0;
        while (at < ordered.size() && ordered.at(at).opened)
            ++at;
        // Every device so far opened: the newcomer goes to the front.
        ordered.insert(at == ordered.size() ? 0 : at, device);
    }
    return ordered;
}

void PageHome::setDeviceList(QList<Device> devices)
{
    m_devices = orderDevices(devices);
    rebuildRows();
}

void PageHome::refreshItems()
{
    rebuildRows();
}

void PageHome::rebuildRows()
{
    // Creating a row can lead back into this method. The inner call only leaves a flag, and the
    // loop makes another pass with the newest m_devices.
    if (m_rebuilding) {
        m_rebuildAgain = true;
        return;
    }
    m_rebuilding = true;
    do {
        m_rebuildAgain = false;
        m_rowsScale.laidOut();
        // The pass walks its own copy, since a setDeviceList call arriving meanwhile replaces
        // m_devices.
        const QList<Device> devices = m_devices;
        if (!m_model)
            m_model = new QStandardItemModel(this);
        // The view releases the old rows' widgets with the rows.
        m_model->clear();
        ui->listView->setModel(m_model);
        for (const Device &device : devices) {
            auto *item = new QStandardItem;
            item->setData(scaledSize(430, 120), Qt::SizeHintRole);
            m_model->appendRow(item);
            // Made in the viewport the view puts it in: moving a styled row
            // there from another parent would restyle every child of it again.
            auto *row = new HomeListItem(ui->listView->viewport());
            row->setDevice(device);
            ui->listView->setIndexWidget(item->index(), row);
        }
    } while (m_rebuildAgain);
    m_rebuilding = false;
}

void PageHome::on_listView_clicked(QModelIndex index)
{
    // Row n stands for m_devices[n], as the rows are built in that order; an index outside the
    // list is ignored.
    if (index.row() >= 0 && index.row() < m_devices.size())
        emit itemClicked(m_devices.at(index.row()).pid);
}

void PageHome::onBtnUpClicked()
{
    if (!m_model)
        return;
    // Searches from the bottom for the first row whose top is above the view, the nearest hidden
    // one. With tops at -240, -120 and 0, the row at -120 is brought in, so one press moves the
    // list by about one row.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        const QModelIndex index = m_model->index(row, 0);
        const QWidget *widget = ui->listView->indexWidget(index);
        if (widget && widget->y() < 0) {
            ui->listView->scrollTo(index, QAbstractItemView::EnsureVisible);
            return;
        }
    }
}

void PageHome::onBtnDownClicked()
{
    if (!m_model)
        return;
    // The mirror of the search upwards: the first row that ends below the view. In a view 500 high
    // with rows of 120, the row at 360 ends at 480 and fits; the one at 480 ends at 600 and is
    // scrolled to.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        const QWidget *widget = ui->listView->indexWidget(index);
        if (widget && widget->y() + widget->height() > ui->listView->height()) {
            ui->listView->scrollTo(index, QAbstractItemView::EnsureVisible);
            return;
        }
    }
}

bool PageHome::eventFilter(QObject *watched, QEvent *event)
{
    const bool up = watched == m_upArrow;
    if (up || watched == m_downArrow) {
        auto *arrow = static_cast<QLabel *>(watched);
        // The number in the file name is the state: 1 at rest, 2 while the mouse is over the
        // arrow.
        const QString picture = up ? QStringLiteral(":/image/icon_arrow_up%1.png")
                                   : QStringLiteral(":/image/icon_arrow_down%1.png");
        switch (event->type()) {
        case QEvent::Enter:
            arrow->setPixmap(QPixmap(picture.arg(2)));
            break;
        case QEvent::Leave:
            arrow->setPixmap(QPixmap(picture.arg(1)));
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                if (up)
                    onBtnUpClicked();
                else
                    onBtnDownClicked();
            }
            break;
        default:
            break;
        }
    }
    // The event is handed on after the arrow has reacted, so the label still gets its own
    // handling.
    return QWidget::eventFilter(watched, event);
}

// ---- language, scale ----------------------------------------------------------

void PageHome::setLanguage()
{
    ui->btnMall->setVisible(languageCode == QLatin1String("zh"));
    ui->btnMall->setLanguage();
}

void PageHome::on_btnMall_clicked()
{
    WebLink::open(this, Product::StoreUrl);
}

void PageHome::placeLayers()
{
    ui->layout->setContentsMargins(0, 0, 0, 0);
    // The zoom applies to the layers alone; the panel and its rows follow only the UI scale.
    const QSize size = scaledSizeBy(1280, 564, m_zoom);
    m_layerA->setFixedSize(size);
    m_layerB->setFixedSize(size);
}

void PageHome::setScale()
{
    layOut();
    setScaleContent();
}

void PageHome::setScaleContent()
{
    // The device rows, sized at the scale they were built at.
    if (!m_rowsScale.upToDate())
        rebuildRows();
}

void PageHome::layOut()
{
    m_pageScale.laidOut();
    ui->leftLayout->setContentsMargins(scaledMargins(44, 40, 0, 42));
    ui->leftLayout->setFixedWidth(scaled(474));
    m_upArrow->setGeometry(scaledRect(424, 40, 16, 16));
    m_downArrow->setGeometry(scaledRect(446, 40, 16, 16));
    for (QLabel *arrow : {m_upArrow, m_downArrow})
        arrow->setScaledContents(true);
    m_upArrow->setPixmap(QPixmap(QStringLiteral(":/image/icon_arrow_up1.png")));
    m_downArrow->setPixmap(QPixmap(QStringLiteral(":/image/icon_arrow_down1.png")));
    ui->rightLayout->setContentsMargins(scaledMargins(0, 60, 80, 60));
    ui->btnMall->setFixedSize(scaledSize(70, 70));
    ui->btnMall->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;border:%1px solid rgb(255,90,50);border-radius:%2px}")
            .arg(WidgetStyle::scaledNumber(1), WidgetStyle::scaledNumber(6)));
    ui->btnMall->setScale();
    ui->imageBar->setScale();
    placeLayers();
    // The layers go under their siblings in the frame, so a picture cannot cover the panel or the
    // indicators.
    m_layerA->lower();
    m_layerB->lower();
    m_upArrow->raise();
    m_downArrow->raise();
}

void PageHome::setZoom(float factor)
{
    m_zoom = factor;
    placeLayers();
}

// ---- carousel -----------------------------------------------------------------

void PageHome::onImageEvent(QVariant value)
{
    qDebug() << "收到广播：CUSTOM_EVENT_IMAGE" << value;
    const QString name = value.toString();
    // The tick only asks whether names are waiting, so a name broadcast twice needs to be kept
    // once.
    if (!m_pendingImages.contains(name))
        m_pendingImages.append(name);
}

int PageHome::nextPicture(int k) const
{
    // Wraps at the end: with three files 0, 1, 2 is followed by 0. With one file or none the
    // result is 0.
    return k + 1 < m_files.size() ? k + 1 : 0;
}

QPixmap PageHome::picture(int k)
{
    // value() gives an empty string for an index outside the list, so an empty carousel ends in a
    // null pixmap and no read is counted.
    const QString file = m_files.value(k);
    if (file.isEmpty())
        return QPixmap();
    ++m_reads;
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) {
        qDebug().noquote() << "carousel: cannot read" << file << reader.errorString();
        // exchange sets the flag and returns its old value, so two failed reads in one slot queue
        // a single listing. It is deferred because the caller is still working with indexes into
        // m_files. A file that exists but cannot be decoded does not ask for a listing, which
        // would only find it again.
        if (!QFileInfo::exists(file) && !std::exchange(m_relistQueued, true))
            QTimer::singleShot(0, this, &PageHome::relistPictures);
    }
    return QPixmap::fromImage(image);
}

void PageHome::presentPictures()
{
    // Reads two files at most, whatever the length of the list. setCount drops any mark, so
    // setCurrent has to follow it.
    const int n = m_files.size();
    ui->imageBar->setCount(n);
    m_current = 0;
    m_layerA->setVisible(n > 0);
    m_layerB->setVisible(n > 1);
    m_layerA->setPixmap(picture(0));
    m_layerB->setPixmap(n > 1 ? picture(1) : QPixmap());
    ui->imageBar->setCurrent(0);
}

void PageHome::presentAfresh()
{
    // Stopping a running animation does not emit finished, so onAnimationFinished does not step
    // in. A fade cut short leaves both opacities in between, hence the reset to 1 and 0.
    m_fade->stop();
    m_effectA->setOpacity(1.0);
    m_effectB->setOpacity(0.0);
    presentPictures();
}

void PageHome::relistPictures()
{
    // Cleared before the pictures are read again, so a file that vanishes during that read can
    // queue another listing. An unchanged list ends here and leaves the carousel undisturbed.
    m_relistQueued = false;
    const QStringList shown = m_files;
    listAdImages();
    if (m_files != shown)
        presentAfresh();
}

void PageHome::onTimerOut()
{
    const int n = m_files.size();
    if (n > 1) {
        // The layer about to appear was loaded with this picture beforehand, so the index moves on
        // as the fade starts and no file is read for it here.
        m_current = nextPicture(m_current);
        ui->imageBar->setCurrent(m_current);
        const bool aShown = m_effectA->opacity() == 1.0;
        auto fade = [this](QGraphicsOpacityEffect *effect, qreal from, qreal to) {
            auto *animation = new QPropertyAnimation(effect, "opacity");
            animation->setDuration(fadeMs);
            animation->setStartValue(from);
            animation->setEndValue(to);
            return animation;
        };
        m_fade->stop();
        // clear() deletes the animations of the last fade, which the group owns; without it they
        // would pile up and pull at the same opacities.
        m_fade->clear();
        m_fade->addAnimation(fade(m_effectA, aShown ? 1 : 0, aShown ? 0 : 1));
        m_fade->addAnimation(fade(m_effectB, aShown ? 0 : 1, aShown ? 1 : 0));
        m_fade->start();
    }
    if (m_pendingImages.isEmpty())
        return;
    // Taken first: names arriving while the rows wait belong to the next tick.
    m_pendingImages.clear();
    refreshItems();
    // loadAdImages replaces m_files, so the old length has to be noted first.
    const int shown = m_files.size();
    loadAdImages();
    // A list of another length is presented afresh; one of the same length
    // comes in with the following fades.
    if (m_files.size() != shown)
        presentAfresh();
}

// Reading here, while the layer is transparent, keeps the picture change out of sight and has the
// file decoded before the next tick.
void PageHome::onAnimationFinished()
{
    // The layer faded out takes the picture after the current one.
    if (m_effectA->opacity() == 0.0)
        m_layerA->setPixmap(picture(nextPicture(m_current)));
    else if (m_effectB->opacity() == 0.0)
        m_layerB->setPixmap(picture(nextPicture(m_current)));
}

void PageHome::on_imageBar_clicked(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    // A click jumps without a fade: the opaque layer takes the chosen picture and the transparent
    // one its successor, so the next tick can fade as usual.
    m_current = index;
    if (m_effectA->opacity() == 1.0) {
        m_layerA->setPixmap(picture(m_current));
        m_layerB->setPixmap(picture(nextPicture(m_current)));
    } else if (m_effectB->opacity() == 1.0) {
        m_layerB->setPixmap(picture(m_current));
        m_layerA->setPixmap(picture(nextPicture(m_current)));
    }
    ui->imageBar->setCurrent(m_current);
    // Starts the interval anew, so the chosen picture stays for a full five seconds.
    m_timer.stop();
    m_timer.start();
}

void PageHome::loadAdImages()
{
    listAdImages();
    checkAdImages();
}

void PageHome::listAdImages()
{
    // The list is built from nothing each time. A missing folder is created and simply gives an
    // empty list; names are sorted without regard to case, which sets the order shown.
    m_files.clear();
    const QString folder = adsFolder();
    QDir dir(folder);
    if (!dir.exists())
        QDir().mkpath(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                                            QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files)
        m_files.append(QStringLiteral("%1/%2").arg(folder, file));
}

// m_files is not touched here: pictures that the check brings are seen only at a later listing.
void PageHome::checkAdImages()
{
    ArchiveSync ads;
    ads.archive = adsArchive;
    ads.key = adsKey;
    ads.folder = dataPath + QStringLiteral("/image");
    ads.imageName = QStringLiteral("ads");
    // A stored date is taken as it is; only a missing one counts as the default.
    ads.storedDefault = defaultFileTime;
    ads.enqueue(this);
}
