/*
 * Draws one device as a styled background, a title and a picture laid over them. setDevice stores
 * the device and tries the picture on disk; when the file is missing, download jobs are queued,
 * and a job that reports success tries the disk again. showPicture works from m_device, so the
 * stored copy has to be current before it runs.
 */
#include "page/home/homelistitem.h"
#include "ui_homelistitem.h"

#include "core/global.h"
#include "core/product.h"
#include "manager/resourcesync.h"
#include "widget/picture/devicepicture.h"
#include "widget/widgetstyle.h"

#include <QDebug>
#include <QFile>
#include <QPixmap>

HomeListItem::HomeListItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::HomeListItem)
{
    ui->setupUi(this);
    m_picture = new QLabel(this);
    m_picture->setScaledContents(true);
    setScale();
}

HomeListItem::~HomeListItem()
{
    delete ui;
}

void HomeListItem::setScale()
{
    ui->layout->setFixedSize(scaledSize(430, 86));
    ui->vLayout->setSpacing(scaled(6));
    ui->label1->setFixedWidth(scaled(180));
    ui->label1->setFont(WidgetStyle::uiFont(13));
    // The picture is placed by hand, outside the form's layout: at 118 design pixels it is taller
    // than the 86 of the background, and it is raised to stay on top.
    m_picture->setGeometry(scaledRect(20, 0, 215, 118));
    m_picture->raise();
}

void HomeListItem::setDevice(Device device)
{
    m_device = device;
    // A downloaded title: markup in it is shown as it stands.
    ui->label1->setTextFormat(Qt::PlainText);
    ui->label1->setText(device.title);
    const bool connected = device.opened;
    ui->layout->setStyleSheet(QStringLiteral("QWidget#layout{border-image:url(:/image/home_item_bg%1.png);}")
                                  .arg(connected ? 2 : 1));
    ui->label1->setStyleSheet(connected ? QStringLiteral("QLabel{color:rgb(255,90,50);}")
                                        : QStringLiteral("QLabel{color:rgb(204,204,204);}"));

    // The old picture is cleared so that a reused row does not show another device's image during
    // the download.
    if (!showPicture()) {
        m_picture->clear();
        initDeviceImage(device);
    }
}

bool HomeListItem::showPicture()
{
    const QString path = m_device.opened ? DevicePicture::path(m_device, QStringLiteral("_in"), true)
                                         : DevicePicture::path(m_device, QStringLiteral("_out"), false);
    // An empty path counts as done, because there is no file that a download could bring.
    if (path.isEmpty())
        return true;
    if (!QFile::exists(path))
        return false;
    m_picture->setPixmap(
        QPixmap(path).scaled(scaledSize(215, 118), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return true;
}

void HomeListItem::initDeviceImage(Device device)
{
    qDebug() << "initDeviceImage";
    if (!isSafeName(device.name))
        return;
    const QString base = deviceImageName(device.name, device.layoutVariant);
    // Only the "_in" picture carries the edition: base "k" with edition 2 asks for "k_2_in" and
    // "k_out". Both are fetched, whichever state is shown now.
    QString stem = base;
    if (device.edition1 != 0 && !Product::PlainPicturePids.contains(device.pid))
        stem = QStringLiteral("%1_%2").arg(base).arg(device.edition1);
    syncImage(device.name, stem + QStringLiteral("_in"));
    syncImage(device.name, base + QStringLiteral("_out"));
}

void HomeListItem::syncImage(const QString &folder, const QString &picture)
{
    if (!isSafeName(folder) || !isSafeName(picture))
        return;
    // The device managers' routine for one picture, without their pause, on
    // the queue: the row shows its picture as soon as it has arrived.
    ResourceSync::Job job;
    job.owner = this;
    job.done = [this](ResourceSync::Outcome outcome) {
        if (outcome == ResourceSync::Started)
            showPicture();
    };
    ResourceSync::picture(folder, picture, false).enqueue(job);
}

void HomeListItem::refreshInfo()
{
    qDebug() << "refreshInfo";
    setDevice(m_device);
}
