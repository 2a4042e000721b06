#pragma once
// A transparent, checkable button over one key or light zone of an editor
// canvas. It remembers its key and reports clicks and hovers by key index.
// Its checked state marks an active preview: entering an unchecked button
// asks for one, leaving a checked button asks for it to end.

#include <QPixmap>
#include <QPushButton>

#include "core/keyrecords.h"

class LumeraButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LumeraButton(QWidget *parent = nullptr);

    void setKeyBtn(const KeyBtn &key) { m_key = key; }
    KeyBtn keyBtn() const { return m_key; }

    // The canvas's selection mark, separate from the checked state.
    void setSelected(bool selected) { m_selected = selected; }
    bool isSelected() const { return m_selected; }

signals:
    void btn_clicked(int index);
    void btn_hover(int index);
    void btn_leave(int index);

public slots:
    void this_clicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Whether the style draws anything: only when hovered, pressed, checked
    // or focused.
    bool showsAnything() const;
    // An idle button is left out of repaints altogether (updates off); one
    // that goes idle has its area repainted once through its parent, which
    // takes its mark away.
    void followState();

    // What the style's drawing depends on besides the style sheet, palette
    // and font (whose changes drop the drawing).
    struct Look
    {
        QSize size;
        qreal pixelRatio = 0;
        int state = 0;
        bool operator==(const Look &other) const
        {
            return size == other.size && pixelRatio == other.pixelRatio && state == other.state;
        }
    };
    Look currentLook() const;

    KeyBtn m_key;
    bool m_selected = false;
    // A showing button is repainted over every colour frame beneath it,
    // selected keys by the hundred; the style draws its look once per state.
    QPixmap m_drawn;
    Look m_drawnLook;
};
