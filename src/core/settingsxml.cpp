#include "core/settingsxml.h"

SettingsXml::SettingsXml() = default;
