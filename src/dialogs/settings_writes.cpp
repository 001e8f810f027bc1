/*
 * Each write goes straight to the INI file through Key, which latches any failure for
 * ReportFailure, to be called after the last write.
 */
#include "dialogs/settings_writes.h"

#include "core/settings.h"
#include "platform/message_box.h"
#include "platform/profile.h"

void SettingsWrites::Program(const char* key, const std::string& value) {
    // c_str() is never null, so Program cannot remove a key, even with an empty value.
    Key(ProgramName, key, value.c_str());
}

void SettingsWrites::Key(const char* section, const char* key, const char* value) {
    // A later success leaves the flag set.
    if (!plat::WritePrivateProfileString(section, key, value, Settings.iniPath)) failed_ = true;
}

void SettingsWrites::ReportFailure(plat::WindowHandle owner) const {
    if (!failed_) return;
    plat::MessageBox(owner,
                     "The settings could not be saved: " + Settings.iniPath +
                         " could not be written.\nThey stay in force until the program ends.",
                     WindowCaption, plat::MB_ICONEXCLAMATION);
}
