#include "SimSerialInstrument.h"

#include <QDir>

namespace trevio::sim {

SimSerialInstrument::SimSerialInstrument(ModelTag model, const QString& folder, int comPort)
    : engine_(std::make_unique<SimEngine>(model)), pty_(std::make_unique<PtyFrontend>(*engine_)),
      link_(QDir(folder).filePath(QStringLiteral("COM%1").arg(comPort))) {
    ready_ = pty_->start() && pty_->createLink(link_);
}

}  // namespace trevio::sim
