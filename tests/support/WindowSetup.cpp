/*
 * Prepares what a Connection needs in place of a window: an entry in the global instrument list
 * and a ConnectionSetup. WindowSetup's constructor fills in defaults; its setters overwrite single
 * fields and return the object itself, so calls chain and the last one for a field wins.
 * WindowSetup does not touch the list entry: a test fills it separately, under the index the setup
 * names.
 */
#include "support/WindowSetup.h"

#include <gtest/gtest.h>

#include <map>

#include "core/Global.h"

namespace trevio::test {

// The true argument makes leftJustified cut as well as pad: at width 4, AB gains two blanks and
// ABCDE becomes ABCD.
QString fixedField(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

InstListEntry& serialWindowEntry(int index, int comPort) {
    InstListEntry& e = g().InstrumentList[static_cast<size_t>(index)];
    e.bInterfaceMode = kInterfaceSerial;
    // The cast keeps the low 8 bits, so comPort has to lie in 0 to 255; 258 would be stored as 2.
    e.bComPort = static_cast<uint8_t>(comPort);
    e.lBaudrate = 115200;
    e.bDataBits = 8;
    e.boCtsRts = false;
    e.lIPPort = 50000;
    e.sSerialNo = fixedField(QString(), 40);
    e.sDeviceName = fixedField(QString(), 40);
    e.sIPAdress = fixedField(QString(), 80);
    return e;
}

QString modelIdOf(const QString& modelTag) {
    static const std::map<QString, QString> texts = {
        {QStringLiteral("QVDarvo"), QStringLiteral("QVDarvo (DEVELOP)#########")},
        {QStringLiteral("QVDarvo_2"), QStringLiteral("QVDarvo-2 (DEVELOP)#########")},
        {QStringLiteral("QVBorla"), QStringLiteral("QVBorla (DEVELOP)#########")},
        {QStringLiteral("QVBorla_2"), QStringLiteral("QVBorla-2 (DEVELOP)#########")},
        {QStringLiteral("QVFosca"), QStringLiteral("QVFosca (DEVELOP)#########")},
        {QStringLiteral("QVArlen_2"), QStringLiteral("QVArlen-2 (DEVELOP)#########")},
        {QStringLiteral("QVCendo_2"), QStringLiteral("QVCendo-2 (DEVELOP)#########")},
        {QStringLiteral("QVElsin_2"), QStringLiteral("QVElsin-2 (DEVELOP)#########")},
    };
    // The match is exact, underscore included; an unknown tag records a failure and gives an empty
    // text.
    const auto it = texts.find(modelTag);
    EXPECT_NE(it, texts.end()) << "no model " << modelTag.toStdString();
    return it != texts.end() ? it->second : QString();
}

QString modelIdOf(ModelId model) { return modelIdOf(trevio::model(model).tag); }

namespace {
ModelId modelOfTag(const QString& modelTag) {
    const ModelDescription* m = findModel(modelTag);
    EXPECT_NE(m, nullptr) << "no model " << modelTag.toStdString();
    return m ? m->id : ModelId::QVDarvo;
}
}  // namespace

WindowSetup::WindowSetup(ModelId model) {
    setup_.model = model;
    setup_.sModelId = modelIdOf(model);
    setup_.iInstListIndex = 1;
    setup_.ownerToken = 0x1001;
}

// The tag is resolved to an id first, so an unknown one ends as a full QVDarvo setup, text
// included.
WindowSetup::WindowSetup(const QString& modelTag) : WindowSetup(modelOfTag(modelTag)) {}

WindowSetup& WindowSetup::onEntry(int listIndex) {
    setup_.iInstListIndex = listIndex;
    return *this;
}

WindowSetup& WindowSetup::ownedBy(intptr_t ownerToken) {
    setup_.ownerToken = ownerToken;
    return *this;
}

WindowSetup& WindowSetup::identifiedAs(const QString& sModelId) {
    setup_.sModelId = sModelId;
    return *this;
}

WindowSetup& WindowSetup::identity(InstrumentIdentity& id) {
    setup_.identity = &id;
    return *this;
}

WindowSetup& WindowSetup::waitOwner(QObject& window) {
    setup_.waitOwner = &window;
    return *this;
}

// Both functions are replaced together; leaving out colour clears one given earlier.
WindowSetup& WindowSetup::waitButton(std::function<void(bool visible)> show,
                                     std::function<void(const QColor& background)> colour) {
    setup_.showWaitButton = std::move(show);
    setup_.setWaitButtonColor = std::move(colour);
    return *this;
}

}  // namespace trevio::test
