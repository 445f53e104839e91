// The child windows' host: what the instrument and FFT windows need of the
// workspace. The workspace registers itself as the host when it starts;
// without a host a closing window has no tree node to remove, the
// information button shows a plain about box of its own and no FFT window
// opens.
#pragma once

#include <QString>

class QWidget;

namespace trevio {

// What the child windows need of the workspace.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Removes the tree node with this key (and the nodes below it); false when
    // the tree holds no such node.
    virtual bool removeWindowNode(const QString& key) = 0;
    // Shows the about box, modeless, with this title line.
    virtual void showWindowAbout(const QString& titleLine) = 0;
    // The FFT window of entry index of MeasurementList (measurement true) or
    // InstrumentList: the open one, or one opened now with its tree node
    // below the entry's node; nullptr when none can be made.
    virtual QWidget* openFftWindow(bool measurement, int index) = 0;
};
// Registers the host (nullptr: none). The host outlives its registration.
void setWindowHost(WindowHost* host);
WindowHost* windowHost();

}  // namespace trevio
