// The INI writes of one confirmed dialog. Every key is tried even after a
// failure, and the user is told of a failure once, naming the file.
#pragma once

#include "platform/win_types.h"

#include <string>

class SettingsWrites {
  public:
    // A key of the program's section.
    void Program(const char* key, const std::string& value);
    // A key of any section; a null value removes it.
    void Key(const char* section, const char* key, const char* value);
    bool Failed() const { return failed_; }
    // When a write failed: one message box owned by 'owner'. The settings
    // already applied stay in force for this run.
    void ReportFailure(plat::WindowHandle owner) const;

  private:
    bool failed_ = false;
};
