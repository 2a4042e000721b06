#pragma once
// The headset page (placeholder until the page itself is built).

#include "page/devicepage.h"

class PageHandset : public StandInDevicePage
{
    Q_OBJECT

public:
    explicit PageHandset(QWidget *parent = nullptr);
};
