// InfoBox: the debug log window of debug mode. It shows what
// subViewDebugInfo appends and holds the USB latency setting (g().bUsbLatency).
// Closing it ends debug mode (g().boDebugInfo) and discards the log.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trevio {

class InfoBox : public QWidget {
    Q_OBJECT
public:
    // The log is trimmed once it passes kTrimAbove characters: it keeps its
    // last kTrimKeep characters (the cut may fall inside a line).
    static constexpr qsizetype kTrimAbove = 64000;
    static constexpr qsizetype kTrimKeep = 40000;

    explicit InfoBox(QWidget* parent = nullptr);
    ~InfoBox() override;

    // The log text exactly as appended (entries end in CR LF). The box shows
    // it with line ends as lines and other control characters as their
    // visible symbols (CR as U+240D).
    const QString& logText() const { return log_; }
    // Appends text to the log and trims it; the caret goes to the end.
    void appendText(const QString& text);
    // Empties the log ("clear").
    void clearLog();
    // "Only TimeInfos" is ticked.
    bool onlyTimeInfos() const;
    // Shows g().bUsbLatency in the latency box (" 2" for 2).
    void showLatency();
    // Stores the latency box's text in g().bUsbLatency (Enter in the box).
    void storeLatency();

    // The texts of this window are fixed English and it has no colours.
    void subChange_Language() {}
    void subChange_Color() {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    QString log_;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text2 = nullptr;
};

// The latency that a typed text gives: its leading number ("." as decimal
// point, no number gives 0), rounded half to even, clamped to 0..255.
uint8_t parseUsbLatency(const QString& text);

// The open debug log window, or nullptr.
InfoBox* infoBox();
// Opens the debug log window when it is not open, shows it (not modal) and
// brings it to the front; returns it.
InfoBox* showInfoBox();
// How a new debug log window is placed (the workspace adds it to its window
// area). Without a host it is a separate window over ui().dialogParent().
void setInfoBoxHost(std::function<void(InfoBox*)> host);
// Makes this window the sink of the program's debug log entries
// (subViewDebugInfo); the program does it once at start.
void registerDebugLogWindow();

}  // namespace trevio
