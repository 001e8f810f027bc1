// Pass-through print output: the printer port and the print system.
//
// The printer port "lpt1" (four characters, either case) is mapped by the
// key lpt1 of section [ports] in the system profile:
//   absent or empty   raw jobs to the print system's default destination
//   a path (/...)     the bytes are appended straight to that device or file
//   any other text    raw jobs to the print destination of that name
// Jobs reach the print system through "lp -t <job> -o raw [-d <destination>]
// <file>", lp found on PATH and started without a shell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Receives one line about a print job that failed (the caller logs it).
using SpoolReport = void (*)(const std::string& text);

bool IsPrinterPortName(const std::string& name);

// A profile value as GetPrivateProfileString reads it with an empty
// default, for the settings each print job reads: kept between jobs, the
// file is read again only when its status (inode, size, change and
// modification times) differs from that at the last reading, or when that
// reading was too close to the file's last change for a later change to
// show in its times.
std::string PrintProfileString(std::string_view section, std::string_view key, int size,
                               const std::string& file);
// A print job's settings are read as the profiles stood when it started:
// between these two, each profile's status is looked at once, by the first
// reading of it, and later readings of the same job go by that look. Any
// change made while the job runs reaches the next one.
void StartPrintSettings();
void EndPrintSettings();

// Print output by name: the printer port as mapped above, or an existing
// file opened for writing. Returns a handle, or -1.
int OpenPrintOutput(const std::string& name);
// Writes every byte; returns the count, or -1.
int WritePrintOutput(int handle, const std::uint8_t* bytes, std::size_t count);
// Closes the output; a port mapped onto the print system spools what was
// written as one job.
void ClosePrintOutput(int handle, const std::string& jobName, SpoolReport report);
// Closes without printing anything (for a fresh start).
void DiscardPrintOutput(int handle);

// Hands a file raw to the print system, to the destination 'device' (empty:
// the default one). Returns at once. The file is deleted once lp has
// accepted it; on every failure it is kept and 'report' says why. An empty
// file is not printed; it is deleted.
void SpoolFile(const std::string& device, const std::string& port, const std::string& jobName,
               const std::string& file, SpoolReport report);

// Jobs handed to lp that have not finished yet.
int RunningSpoolJobs();
// Lets running jobs finish, for at most the given time (before exit).
void WaitForSpoolJobs(int timeoutMs);

} // namespace plat
