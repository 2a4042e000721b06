#pragma once
// Level of the captured sound (placeholder until it is built).

#include <QObject>

class LevelMeter : public QObject
{
    Q_OBJECT

public:
    explicit LevelMeter(QObject *parent = nullptr);
};
