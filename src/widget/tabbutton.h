#pragma once
// Title-bar button of a device page: its text in an inner label, so that the
// text's font and colour can be set apart from the button's own style, and a
// small count badge beside it shown when more than one device of the page's
// kind is connected.

#include <QColor>
#include <QFont>
#include <QPushButton>

namespace Ui {
class TabButton;
}

class TabButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TabButton(QWidget *parent = nullptr);
    ~TabButton() override;

    void setScale();
    // The text is shown by the inner label; the button's own text stays empty.
    void setText(const QString &text);
    void setCount(int n);
    int count() const { return m_count; }
    void setTextStyle(const QFont &font, const QColor &color);
    // 1 px for Simplified Chinese, `spacing` for English, unchanged otherwise.
    void setLetterSpacing(int spacing);

private:
    Ui::TabButton *ui;
    int m_count = 0;
};
