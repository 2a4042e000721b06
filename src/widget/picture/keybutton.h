#pragma once
// The clickable button over one key of the keyboard picture or one button of
// the mouse picture. It carries the layout entry it stands for, an optional
// translucent fill and an "edited" corner flag; on the L-shaped Enter key it
// draws the two inner edges of the notch that its mask cuts away. Outline,
// text, geometry and checkability belong to the owning picture.

#include <QColor>
#include <QPushButton>

#include "core/keyrecords.h"

namespace Ui {
class KeyButton;
}

class KeyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit KeyButton(QWidget *parent = nullptr);
    ~KeyButton() override;

    void setKeyBtn(const KeyBtn &keyBtn, int layoutVariant);
    // Back to the look of a new button, for a picture that reuses it for another key.
    void clearState();
    KeyBtn keyBtn() const { return m_keyBtn; }

    void setEdited(bool edited);
    // Shows the flag only where the key is edited; hiding keeps that knowledge.
    void showEdited(bool show);

    void setColor(const QColor &color);
    void showColor(bool show);

    bool isLShapedEnter() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void onClicked(bool checked);

signals:
    // Hides the inherited one-argument signal; connect with QOverload.
    void clicked(bool checked, KeyBtn keyBtn);

private:
    void setInnerLines(bool on);

    Ui::KeyButton *ui;
    KeyBtn m_keyBtn;
    int m_layoutVariant = 0;
    QColor m_color;
    bool m_edited = false;
};
