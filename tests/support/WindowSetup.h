// A window's side of a link for tests and benchmarks that drive a
// Connection (link/Connection.h) without a window: what the window gives its
// Connection (its model and model identification text, its entry in the
// instrument list, the owner token its ports and devices are recorded under
// and, where a test wants them, its identity, wait owner and wait button),
// built as
//   Connection c(WindowSetup(ModelId::QVFosca).ownedBy(0x2001).identity(id));
// and the instrument list entry the Connection reads its interface from.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>

#include "link/Connection.h"
#include "model/ModelDescription.h"

class QObject;

namespace trevio {
struct InstListEntry;
}

namespace trevio::test {

// A text padded with blanks or cut to a fixed-width field of the instrument
// list (40 characters for names and serial numbers, 80 for an address).
QString fixedField(const QString& text, int width);

// Fills InstrumentList[index] with a serial interface: the COM port at
// 115200 baud, 8 data bits, no handshake; the Ethernet port 50000 and the
// fixed-width fields blank.
InstListEntry& serialWindowEntry(int index, int comPort);

// The model identification text (sModelId) of a window of the model
// ("QVDarvo-2 (DEVELOP)#########"): a fixed text per model, not read from
// the program's string table.
QString modelIdOf(ModelId model);
QString modelIdOf(const QString& modelTag);

class WindowSetup {
public:
    // A window of the model on list entry 1 with owner token 0x1001. A tag
    // of no model fails the test and gives a QVDarvo window.
    explicit WindowSetup(ModelId model);
    explicit WindowSetup(const QString& modelTag);

    WindowSetup& onEntry(int listIndex);
    WindowSetup& ownedBy(intptr_t ownerToken);
    // Another identification text than the model's own.
    WindowSetup& identifiedAs(const QString& sModelId);
    // The window's identity, which must outlive the Connection.
    WindowSetup& identity(InstrumentIdentity& id);
    WindowSetup& waitOwner(QObject& window);
    WindowSetup& waitButton(std::function<void(bool visible)> show,
                            std::function<void(const QColor& background)> colour = {});

    const ConnectionSetup& setup() const { return setup_; }
    operator ConnectionSetup() const { return setup_; }

private:
    ConnectionSetup setup_;
};

}  // namespace trevio::test
