// Project files (.prd): a fixed-size image of the two window lists, written
// as version 4 and read in versions 1 to 4. The byte layer (ProjectData to
// and from bytes) stands apart from the lists in g() and from the windows.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "core/ErrorTrap.h"
#include "core/Global.h"

class QWidget;

namespace trevio {

constexpr int kProjectVersion = 4;        // the only version written
constexpr int kProjectRecords = 20;       // records of each kind written; at most read
constexpr qsizetype kProjectHeaderSize = 5;
constexpr qsizetype kProjectFileSize = 30549;  // a version-4 file

// Record sizes of a file version (versions above 4 use the version-4 layout).
qsizetype projectMeasRecordSize(int version);
qsizetype projectInstRecordSize(int version);

// The version named by a header: its last two characters read as a decimal
// number (leading blanks skipped, up to the first non-digit; none gives 0).
int fncProjectHeaderVersion(QByteArrayView header);

// The content of a project file. Entries 1..20 of each list are the records
// (entry 0 is never stored); window references and boFftDataValid are not
// part of it. A fresh ProjectData holds the values the list reset gives to
// the stored fields, which is what fields missing from an older version keep.
struct ProjectData {
    int version = kProjectVersion;
    int measCount = 0;  // records that were read (or are to be written: always 20)
    int instCount = 0;
    std::array<MeasListEntry, kListEntries> MeasurementList{};
    std::array<InstListEntry, kListEntries> InstrumentList{};

    ProjectData();
};

// Outcome of reading a project file's bytes.
struct ProjectReadResult {
    enum Status {
        Ok,          // every announced record was read
        NotAProject, // the header gives version 0 (or the file is shorter than a header)
        Damaged,     // read up to a fault; data holds every record read before it
    };
    Status status = NotAProject;
    ProjectData data;
    int errorNumber = 0;   // for Damaged: number and description of the fault
    QString errorText;
};

// The file's bytes for a data set: "ver04", 20 measurement records, 20
// instrument records (30549 bytes).
QByteArray fncProjectToBytes(const ProjectData& data);
// Reads a project file's bytes of any version. A record in use keeps every
// value as stored, also one outside its range (the workspace decides which
// records get a window); a free entry keeps its reset value for such a field.
// A count above 20 reads 20 records and goes on with the field behind them.
ProjectReadResult fncProjectFromBytes(QByteArrayView bytes);

// The stored fields of g()'s lists (entries 1..20), as a version-4 data set.
ProjectData fncProjectDataFromLists();
// Copies the stored fields of the records read (those of data's version)
// into entries 1..measCount and 1..instCount of g()'s lists; every other
// field and entry stays as it is.
void subProjectDataToLists(const ProjectData& data);

// Geometry of a window as the project file stores it (twips).
struct WindowGeometry {
    double left = 0, top = 0, width = 0, height = 0;
    uint8_t state = 0;  // 0 normal, 1 minimised, 2 maximised
};

// What the workspace lends to the project and settings files: the steps
// that create windows, menus and captions live in the workspace.
struct WorkspaceHooks {
    // Resets both window lists (the list reset done before a project is read).
    std::function<void()> subTreeStructClear;
    // Re-creates the windows of the records just read (also of a file that
    // broke off: the records read whole before the fault).
    std::function<void()> subProSetup;
    // Enters the project-open state (menus, tree roots, caption) after a
    // file was read whole.
    std::function<void()> subProOpened;
    // Closes the open project (may ask to save; puts it into the history);
    // false when the user kept it open.
    std::function<bool()> subProClose;
    // Shows the recent-project menu items; an empty caption hides item k.
    std::function<void(const std::array<QString, kHistoryEntries>& captions)> showHistoryItems;
    // Applies the current language to the workspace.
    std::function<void()> subChange_Language;
    // Geometry of an open child window; nullopt when it cannot be had.
    std::function<std::optional<WindowGeometry>(QWidget* window)> windowGeometry;
};
void setWorkspaceHooks(WorkspaceHooks hooks);
const WorkspaceHooks& workspaceHooks();

// Geometry of a child window from Qt (its MDI frame when it has one), in
// twips at 15 twips to a pixel. Used when no hook is installed.
std::optional<WindowGeometry> fncDefaultWindowGeometry(QWidget* window);

// Refreshes the stored geometry of the open windows of both lists (and of
// their FFT windows) from the windows themselves.
void subProRefreshGeometry();

// Writes both lists to the file sProjectPath, replacing it only once the
// new file is complete; false when it failed (logged and shown, the older
// file kept).
bool subProSave();
// The same into the file path; sProjectPath stays as it is, and a failure's
// entry names path in its detail.
bool subProSave(const QString& path);
// Reads the file sProjectPath into both lists, re-creates the windows of
// the records read (subProSetup) and, when the file was read whole, enters
// the project-open state (subProOpened). sProjectPath stays set only once
// the file's records are in the lists; every other end clears it, so that
// no project is open: a missing file (or a folder) silently; one that is
// no regular file (a device, a pipe) refused in one box naming it, nothing
// else changed; a file that cannot be opened or read, or any other failure
// before its records are in, logged and shown once; a file that is no
// project (header of version 0) logged and shown as a failed read. A
// damaged file keeps what was read whole, logs the fault once and leaves
// the menus as they were, so that only a Save as writes the file again;
// one that gave no record in use is logged once and leaves none open.
void subProLoad();
// Raises the failure that keeps the file path from being opened as a
// project, naming the path: 53 "File not found" for a path that names no
// file, the failure of a file that cannot be read, 321 "Invalid file format"
// for one whose header gives no version. A file that is no regular file (a
// device, a pipe) is refused in one box naming it, logged at site, and gives
// false; true when the file opens as a project.
bool checkProjectOpenable(const QString& path, const TrapSite& site);

}  // namespace trevio
