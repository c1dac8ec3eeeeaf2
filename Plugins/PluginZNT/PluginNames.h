// The names the plug-in gives itself, in its information record, its pages and its log.
#pragma once

extern const char kDisplayName[];     // "Zanthor AntiVirus 3.0.5 for Veltrane"
extern const char kPluginInfoName[];  // "Zanthor AV for Veltrane"
extern const char kCompanyName[];     // the maker, a build setting
extern const char kMakerWebAddress[]; // the maker's web address, a build setting
