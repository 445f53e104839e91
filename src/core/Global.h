// Program-wide state of Trevio: the one Global object that every window and
// service reads and writes, with the fixed window, port and colour tables.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

namespace trevio {

// VB-style flag values as stored in lists and files.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

// One child window inside a list entry (the FFT window of an entry, a spare).
struct WindowSlot {
    QString sKey;       // 40 characters
    QString sNodeText;  // 80 characters
    QPointer<QWidget> oWindow;
    int32_t lLeft = 0;
    int32_t lTop = 0;
    int32_t lWidth = 8000;
    int32_t lHeight = 7000;
    uint8_t bWindowState = 0;
};

// Interface modes of an instrument list entry.
enum InterfaceMode : uint8_t { kInterfaceSerial = 0, kInterfaceEthernet = 1, kInterfaceUsb = 2 };

// The fields that both window lists keep per entry: the tree node, the
// window and its placement, and the FFT window that belongs to it.
struct ListEntryCommon {
    QString sKey;       // 40
    QString sNodeText;  // 80
    QString sFilePath;  // 250
    QPointer<QWidget> oWindow;
    int32_t lLeft = 0, lTop = 0, lWidth = 0, lHeight = 0;  // twips
    uint8_t bWindowState = 0;
    bool boFftDataValid = false;
    WindowSlot FftWindowSlot;
    WindowSlot ReserveWindowSlot;
    uint8_t bFftWindowFunction = 0;  // 0 Rectangle, 1 Hanning, 2 Welch, 3 Blackman
    uint8_t bFftOption = 0;          // logarithmic scale
    // A read has replaced what the window showed of sFilePath since the file
    // was loaded or saved: the caption and the print names no longer name
    // it (the path stays, for the project).
    bool fileReplaced = false;
    // The file whose contents the window shows (the name its prints are
    // offered under); empty once a read has replaced them.
    QString shownFile() const { return fileReplaced ? QString() : sFilePath; }
};

// One open instrument window (entries 1..20 of InstrumentList).
struct InstListEntry : ListEntryCommon {
    uint8_t bInterfaceMode = kInterfaceSerial;
    uint8_t bComPort = 0;
    int32_t lBaudrate = 0;
    uint8_t bDataBits = 0;
    uint8_t bParity = 0;
    uint8_t bStopBits = 0;
    bool boXonXoff = false;
    bool boCtsRts = false;
    QString sIPAdress;   // 80
    int32_t lIPPort = 0;
    QString sDeviceName; // 40
    QString sSerialNo;   // 40
    int32_t lUSBIndex = 0;
};

// One stored measurement opened view-only (entries 1..20 of MeasurementList).
struct MeasListEntry : ListEntryCommon {};

// One open serial port, indexed by its COM number (1..16).
struct ComPortEntry {
    bool boInUse = false;
    intptr_t lOwnerToken = 0;  // the token of the window that opened the port
    intptr_t lHandle = -1;     // file descriptor of the open device
    uint8_t bPort = 0;
    int32_t lBaudrate = 0;
    uint8_t bDataBits = 0;
    uint8_t bParity = 0;
    uint8_t bStopBits = 0;
    bool boXonXoff = false;
    bool boCtsRts = false;
};

// One USB device found by the scan (indices 0..32).
struct UsbDeviceEntry {
    bool boUsed = false;
    intptr_t lOwnerToken = 0;
    void* lHandle = nullptr;    // driver handle (pointer-sized)
    int32_t lInterfaceID = 999; // device index, 999 when empty
    QString sInstrumentSN;
    QString sInstrumentName;
};

// Colours are stored as Windows colour values: 0x00BBGGRR.
using ColorValue = int32_t;

// Colour roles of the 14 used slots of a scheme.
enum ColorSlot : int {
    kColorGrid = 0, kColorGrid2, kColorSignal1, kColorSignal2, kColorSignal3, kColorSignal4,
    kColorMemoryA, kColorMemoryB, kColorCursorA, kColorCursorB, kColorSignalBackground,
    kColorZoomBackground, kColorInfoBackground, kColorZoomMask, kColorSlotsUsed
};

struct ColorScheme {
    QString sName;  // 40 characters; empty marks a free user slot
    std::array<ColorValue, 20> lScreenColor{};
    std::array<ColorValue, 20> lPrinterColor{};
};

constexpr int kListEntries = 21;     // index 0..20, 1..20 used
constexpr int kComPorts = 17;        // index = COM number, 1..16 used
constexpr int kUsbDevices = 33;      // index 0..32
constexpr int kColorSchemes = 11;    // index 0..10, 1..10 used
constexpr int kHistoryEntries = 5;

struct Global {
    int16_t iLanguageOffset = 2000;
    bool boCommBusy = false;
    bool boDebugInfo = false;
    uint8_t bHiddenClickCount = 0;
    uint8_t bDecimalSeparator = '.';
    QString sCrLf = QStringLiteral("\r\n");
    QString sCr = QStringLiteral("\r");
    QString sLf = QStringLiteral("\n");
    QString sProjectPath;
    bool boViewOnlyRequest = false;
    uint8_t bMinAutoRefreshTime = 0;
    uint8_t bUsbLatency = 2;
    int16_t iColorScheme = 1;
    std::array<ColorScheme, kColorSchemes> ColorSchemeTable{};
    uint8_t bPrnOrientation = 1;
    bool boPrnTwoPages = false;
    bool boPrnSettings = false;
    bool boPrnNotes = false;
    uint8_t bPrnSpare = 0;
    int16_t iPrnSpare = -1;
    std::array<QString, kHistoryEntries> HistoryList{};
    bool boSplitterDrag = false;
    std::array<InstListEntry, kListEntries> InstrumentList{};
    std::array<MeasListEntry, kListEntries> MeasurementList{};
    std::array<ComPortEntry, kComPorts> ComPortTable{};
    std::array<UsbDeviceEntry, kUsbDevices> UsbDeviceTable{};
    int32_t lUsbMaxIndex = -1;

    // Current colour scheme, clamped to a valid index.
    const ColorScheme& currentScheme() const;
};

// The one program-wide state object.
Global& g();

// Resets the program-wide state to what a freshly started program holds
// before start-up runs (used by start-up and by tests).
void resetGlobal();

// Builds the two built-in colour schemes 1 and 2 and empties the names of
// the user schemes 3..10 (their colours stay).
void subBuildColorSchemes();

// Sets the four print options (and the two spare values) to their defaults.
void subSetPrintDefaults();

// Finds a scheme by name (trimmed); the first match in index order wins.
// Returns 0 when no scheme has that name.
int fncFindColorScheme(const QString& name);

}  // namespace trevio
