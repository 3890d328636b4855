#pragma once

// The utility library shared by kelvane and the controller. Every export takes zero-terminated 8-bit
// (UTF-8) strings and caller-provided output buffers, returns an integer, and never lets an exception
// cross the library boundary. Text files are handled in the text mode the system's files use: an LF
// written becomes CR LF on disk, and CR LF read back becomes LF.

#if defined(MOR002_BUILDING)
#define MOR002_API __attribute__((visibility("default")))
#else
#define MOR002_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ----- Launch without waiting ----------------------------------------------------------------------------

// Starts a program (an executable file, its parameters split into words without any shell) or opens a
// document (with xdg-open), in the working directory, and returns at once. The caller learns nothing of
// success. Always 0.
MOR002_API int MORLaunchNoWait(const char* file, const char* parameters, const char* workingDirectory, int showCommand);

// Hands a file to the print command (KELVANE_PRINT_COMMAND, default "lp") and waits for it to accept it:
// 0 when it did, 1 when not. For a print command that cannot be started, `errorText` (at least 70 bytes)
// says there is no program to print with; other failures leave it as it was.
MOR002_API int MORPrintNoWait(const char* file, const char* workingDirectory, char* errorText, int showCommand);
// The program that opens the file (by its desktop association) and that program's folder; buffers of 255
// bytes, empty when there is none. Always 0.
MOR002_API int ProgramForFile(const char* file, char* program, char* programFolder);

// ----- Launch and wait with tracking ----------------------------------------------------------------------

// Carries out one run of an item from its execution profile (which it consumes): the launches with their
// restarts, waiting and time limit, one execution log line per launch, then the item's simple list of
// programs. Each launch it waits for also leaves its status and the last 64 KiB of its standard output and
// error beside the log (RunFiles.h); an untracked launch leaves neither, its output going to /dev/null.
// Returns when all of it is over; always 0.
MOR002_API int MORKelvaneLaunchAndWait(const char* recordNumber, const char* applicationDirectory);

// ----- Power control and other applications' windows -----------------------------------------------------

// Each hands one request to the power command (KELVANE_POWER_COMMAND, default "systemctl"): "poweroff",
// "reboot" or "halt", with "-i" when forced (other programs' inhibitors are ignored). A refusal is not
// reported; always 0. Both families of names do the same on Linux.
MOR002_API int MORPCShutdownPowerOff(void);
MOR002_API int MORPCShutdownPowerOffForce(void);
MOR002_API int MORPCReboot(void);
MOR002_API int MORPCRebootForce(void);
MOR002_API int MORPCShutdown(void);
MOR002_API int MORPCShutdownForce(void);
MOR002_API int MORPCPowerOff(void);
MOR002_API int MORPCPowerOffForce(void);
MOR002_API int MORPCShutdownPowerOff_NT(void);
MOR002_API int MORPCShutdownPowerOff_NTForce(void);
MOR002_API int MORPCRestart_NT(void);
MOR002_API int MORPCRestart_NTForce(void);

// Applies a close list to the top-level windows of the X display: a matching window is asked to close
// (force level 0), or to close with its program asked to quit (force level 1). Without a display nothing
// is closed. Always 0.
MOR002_API int MORCloseOtherApps(const char* closeListPath);
// Whether kelvane's window ("Kelvane") of this library's application folder exists: 1 or 0. The argument
// is not used. The SetTop form also restores and shows that window, the Hide form hides it.
MOR002_API int MORWinTitleExists(int unused);
MOR002_API int MORWinTitleExistsSetTop(int unused);
MOR002_API int MORHideWindow(int unused);

// ----- Files, strings and logs --------------------------------------------------------------------------

// Appends the text as it is; returns the number of characters written (0 when the file cannot be opened).
MOR002_API int MORStringAppendToFile(const char* file, const char* text);
// Appends the text and a line end; returns 0.
MOR002_API int MORStringAppendToFileAddLF(const char* file, const char* text);
// Creates or empties the file and writes the text; returns the number of characters written.
MOR002_API int MORStringToNewFile(const char* file, const char* text);
// As MORStringToNewFile (the result counts the bytes written, each line end a CR LF); also counts the LF
// characters of the text and stores the text's length.
MOR002_API int MORStringToNewFileLFCount(const char* file, const char* text, int* lfCount, int* length);
// Creates the file empty, or empties it; returns 0.
MOR002_API int MORCreateFile(const char* file);
// Reads at most `size` bytes of the file (line ends as LF) into `buffer`, adds no terminating zero;
// returns the number of bytes read.
MOR002_API int MORFileToString(const char* file, char* buffer, int size);
// Reads the whole file with every line end as CR LF into `buffer` of `bufferSize` bytes, always
// zero-terminated (text that does not fit is cut); returns 0.
MOR002_API int MORFileToStringWithCRLF(const char* file, char* buffer, int bufferSize);
// Splits at runs of the delimiter characters (empty fields vanish) and copies the n-th token (from 1) into
// `token`, which holds 512 bytes; stores its length. With fewer tokens both are left unchanged. Returns 0.
MOR002_API int MORStrPullToken(const char* text, const char* delimiters, char* token, int n, int* tokenLength);
// Copies the text after the n-th occurrence of the delimiter up to the next one (empty fields kept) into
// `field` of `fieldSize` bytes, zero-terminated; with fewer delimiters `field` is left unchanged. Returns 0.
MOR002_API int MORSubStrUsingDelimiter(const char* text, char* field, int delimiter, int n, int fieldSize);
// Keeps the last `maxLines` lines of a log, and removes the launch results of the lines it drops; a log with
// at most one line too many is left alone. Returns 0.
MOR002_API int MORTrimLogLinesToMinimum(const char* file, int maxLines);
// 1 when the marker file holds `value`; otherwise stores it there and returns 0.
MOR002_API int MORIsSameAsLastRun(const char* markerFile, const char* value);
// A fixed substitution of blanks, digits and letters; other characters become zero bytes. `out` holds
// length + 1 bytes. Return 0.
MOR002_API int MOREncode1(const char* text, int length, char* out);
MOR002_API int MORDecode1(const char* text, int length, char* out);

// ----- System information and date arithmetic -----------------------------------------------------------

// 1 NT family, 2 95/98 family, 0 other: Linux answers 0.
MOR002_API int MORGetOperatingSystemVer(void);
// Free space available to the user on the file system of `path`; texts in buffers of 70 bytes. The
// kilobyte and megabyte texts stay empty below one kilobyte or megabyte; -1 bytes when unreadable.
MOR002_API int MORFreeSpaceOnUserDrive(const char* path, long long* bytes, long long* kilobytes, long long* megabytes,
                                       char* bytesText, char* kilobytesText, char* megabytesText);
// The same for the system drive (the file system of "/").
MOR002_API int MORFreeSpaceOnWinDrive(long long* bytes, long long* kilobytes, long long* megabytes, char* bytesText,
                                      char* kilobytesText, char* megabytesText);
// The account the process runs under and the host's domain (else its name); buffers of 255 bytes.
// 0 when the account was found, 1 otherwise.
MOR002_API int MORAcctAndDomainInUse(char* account, char* domain);
// The user name and the computer name; buffers of 255 bytes. Returns 0.
MOR002_API int MORGetUserAndComputer(char* user, char* computer);
// Program files on Linux carry no version resource: "NA" four times (buffers of at least 3 bytes), result 1.
MOR002_API int MORGetFileVerInfo(const char* file, char* fileVersion, char* productName, char* productVersion,
                                 char* companyName);
// Whole days (calendar-day boundaries), minutes and seconds from start to end, truncated toward zero.
MOR002_API void DateTimeDiffUsingDoubles(const double* start, const double* end, int* days, int* minutes, int* seconds);
// The date-time's day and hour and minute plus `minutes` (seconds dropped); 0 on a fault.
MOR002_API double DateTimeAddMinutes(double dateTime, double minutes);

#ifdef __cplusplus
}
#endif
