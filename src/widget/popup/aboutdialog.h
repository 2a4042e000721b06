#pragma once
// The about box with its update and start-option tabs (placeholder until it
// is built).

#include <QDialog>
#include <QMap>
#include <QString>

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    void setVersionInfo(QMap<QString, QString> info) { m_info = info; }
    // 0 about, 1 update, 2 start options.
    void setCurrentPage(int page) { m_page = page; }

    QMap<QString, QString> versionInfo() const { return m_info; }
    int currentPage() const { return m_page; }

signals:
    // The update tab started the installer: the program is to end.
    void closeApp();

private:
    QMap<QString, QString> m_info;
    int m_page = 0;
};
