#pragma once
// One row of a feature or effect list: an icon and a text chosen by a
// language key, with a selected look.

#include <QWidget>

namespace Ui {
class FeatureItem;
}

class FeatureItem : public QWidget
{
    Q_OBJECT

public:
    explicit FeatureItem(QWidget *parent = nullptr);
    ~FeatureItem() override;

    // Keeps the row's index for its owner and shows the key's icon and text.
    void setFeature(int index, const QString &key);
    void setSelected(bool selected);
    // Shows the key's text in the current language.
    void setLanguage();

    int index = -1;
    QString key;

private:
    void showIcon(int look);

    Ui::FeatureItem *ui;
};
