// The registry keys, under HKEY_LOCAL_MACHINE, that the host writes for its plug-ins.
#pragma once

// The host's settings for every plug-in, with its session-logging announcement.
inline constexpr char kHostSettingsKey[] = "Software\\Tendrix Software\\Veltrane\\Data Scanning Plugins\\Settings";
inline constexpr char kSessionLoggingCapableValue[] = "SessionLoggingCapable";  // REG_DWORD, 1: it takes log lines

// The key of this plug-in's installation, which holds its settings.
inline constexpr char kPluginKey[] =
    "Software\\Tendrix Software\\Veltrane\\Data Scanning Plugins\\Installed\\Zanthor AntiVirus for Veltrane";
