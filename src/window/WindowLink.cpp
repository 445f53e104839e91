#include "window/WindowLink.h"

#include <QPushButton>

#include "link/Connection.h"
#include "link/EthDiscovery.h"
#include "window/ConnectionPanel.h"
#include "window/PartWindow.h"
#include "window/ShadedButton.h"

namespace trevio {

WindowLink::WindowLink(PartWindow& window) : w_(&window), identity_(window.identity()) {
    setObjectName(QStringLiteral("WindowLink"));
    const ModelDescription& p = window.profile();
    identity_.sInstrumentInfo = window.sInstrumentInfo;
    ConnectionSetup setup;
    setup.model = p.id;
    setup.sModelId = window.sModelId;
    setup.iInstListIndex = window.iInstListIndex;
    setup.ownerToken = window.ownerToken();
    setup.identity = &identity_;
    setup.waitOwner = &window;
    // The wait for a completed acquisition shows the window's wait button and
    // changes its colour while it waits; the button's click ends the wait.
    QPointer<ShadedButton> wait = window.control<ShadedButton>(QStringLiteral("buWaitfortrigger"));
    setup.showWaitButton = [wait](bool visible) {
        if (wait) wait->setVisible(visible);
    };
    setup.setWaitButtonColor = [wait](const QColor& c) {
        if (wait) wait->setFace(c);
    };
    connection_ = std::make_unique<Connection>(std::move(setup));
    if (wait) connect(wait, &QPushButton::clicked, this, [this] { connection_->buWaitfortrigger_Click(); });
    EthDiscoverySetup ds = discoverySetupFor(*connection_);
    discovery_ = std::make_unique<EthDiscovery>(std::move(ds));
    discovery_->attachTo(*connection_);
    panel_ = std::make_unique<ConnectionPanel>(window, *connection_, *discovery_);
    // When the window closes (or is destroyed without a close) the panel
    // lets go of its controls before they are taken down. Nothing here
    // touches the window after that.
    connect(&window, &PartWindow::unloaded, this, [this] { release(false); });
}

void WindowLink::release(bool closeLink) {
    if (!released_) {
        released_ = true;
        panel_->detach();
    }
    if (closeLink && !closed_) {
        closed_ = true;
        connection_->fnc_Communication_close();
    }
}

WindowLink::~WindowLink() {
    panel_.reset();
    discovery_.reset();
    connection_.reset();
}

}  // namespace trevio
