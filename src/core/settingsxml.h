#pragma once
// XML settings module: reading and writing of the settings files.

class SettingsXml
{
public:
    SettingsXml();
};
