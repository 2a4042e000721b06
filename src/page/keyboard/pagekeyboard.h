#pragma once
// The keyboard page (placeholder until the page itself is built).

#include "page/devicepage.h"

class PageKeyboard : public StandInDevicePage
{
    Q_OBJECT

public:
    explicit PageKeyboard(QWidget *parent = nullptr);
};
