#pragma once
// The application's own one-line tooltip: a light grey label on an otherwise
// see-through window. Its owner places, fills, shows and hides it.

#include <QDialog>

class QGridLayout;
class QLabel;

class ToolTipPopUp : public QDialog
{
    Q_OBJECT

public:
    explicit ToolTipPopUp(QWidget *parent = nullptr);

    void setText(const QString &text);

private:
    QGridLayout *gridLayout;
    QLabel *label;
};
