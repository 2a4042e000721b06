#pragma once
// Reader of a device's layout file ("<data>/bin/tml/<base name>.tml", Base64
// text of an XML document): its keys, buttons and light elements, and the
// lighting modes each zone offers. Layout files come with the downloaded
// catalogue and are never written here.

#include <QString>

#include "core/device.h"

class DeviceLayout
{
public:
    // Keyboards read the key attributes and all three mode lists; mice the
    // button attributes and all three lists; headsets the button attributes
    // and the first list only.
    enum Reader { KeyboardReader, MouseReader, HandsetReader };

    // Replaces the device's keys with the layout's key elements and each mode
    // list whose element is present. A missing or malformed file leaves no
    // keys and the lists as they were.
    static void read(Device &device, Reader reader);

    // The file `read` opens for the device.
    static QString filePath(const Device &device);
};
