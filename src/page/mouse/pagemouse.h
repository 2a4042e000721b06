#pragma once
// The mouse page (placeholder until the page itself is built).

#include "page/devicepage.h"

class PageMouse : public StandInDevicePage
{
    Q_OBJECT

public:
    explicit PageMouse(QWidget *parent = nullptr);
};
