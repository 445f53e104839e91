// What a Save or Load of a window holds while its database and compression
// work runs off the event loop (WorkerJob): the window's commands, held as
// during a read (the window's action scope and the program's busy flag, the
// link's one action, the instrument command buttons disabled), and the
// permission for the file steps to run on a worker thread. Everything is
// given back, the buttons as they were, when the hold ends.
#pragma once

#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

#include "core/WorkerJob.h"
#include "window/PartWindow.h"

namespace trevio {

class SettingsLink;

class FileCommandHold {
public:
    explicit FileCommandHold(PartWindow& window);
    ~FileCommandHold();
    FileCommandHold(const FileCommandHold&) = delete;
    FileCommandHold& operator=(const FileCommandHold&) = delete;

private:
    PartWindow::ActionScope scope_;
    QPointer<PartWindow> w_;
    SettingsLink* link_ = nullptr;  // the link whose action this hold took
    std::vector<std::pair<QPointer<QWidget>, bool>> buttons_;  // and whether each was enabled
    WorkerJob::OffEventLoop offLoop_;
};

}  // namespace trevio
