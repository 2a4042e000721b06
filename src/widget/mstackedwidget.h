#pragma once
// The main window's page stack. Two picture strips lie over its top and bottom
// edges: in front of the home page (index 0), behind every other page.

#include <QStackedWidget>

class QLabel;

class MStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit MStackedWidget(QWidget *parent = nullptr);

    QLabel *topLabel = nullptr;
    QLabel *bottomLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onCurrentChanged(int index);

private:
    void placeStrips();
};
