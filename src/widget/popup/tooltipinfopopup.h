#pragma once
// The application's own titled tooltip: a light grey card with a title row and
// a text, on an otherwise see-through window. Its owner places, fills, shows
// and hides it.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class ToolTipInfoPopUp : public QDialog
{
    Q_OBJECT

public:
    explicit ToolTipInfoPopUp(QWidget *parent = nullptr);

    void setText(const QString &title, const QString &text);

private:
    QHBoxLayout *horizontalLayout;
    QVBoxLayout *layout;
    QLabel *label1;
    QLabel *label2;
};
