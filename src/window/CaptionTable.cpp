/*
 * Turns a model description into a list of rows, each naming a control, the property to set, a
 * text number and the condition under which the row holds. Rows are appended group by group
 * through a small builder, and the finished vector is then moved out to the caller. Capability
 * flags, the window design and the number of logic channels decide which optional rows are added.
 * No widget is touched and no text is looked up here, so a misspelt control name still compiles.
 * Nothing is kept between calls: the same description gives the same rows.
 */
#include "window/CaptionTable.h"

namespace trevio {

namespace {

using P = CaptionProperty;
using C = CaptionCondition;

// Collects rows in call order and fills in the fields a caller leaves out. The last field of a row
// is a tab index and is -1 in every row that does not belong to a tab.
class Builder {
public:
    // Without an explicit condition a caption is tied to NotViewOnly; a text needed in every mode
    // has to pass C::Always.
    void caption(const QString& control, int n, C cond = C::NotViewOnly) {
        rows_.push_back({control, P::Caption, n, cond, -1});
    }
    // Gives several controls the same text. It takes no condition, so a row with another one must
    // go through caption().
    void captions(std::initializer_list<const char*> controls, int n) {
        for (const char* c : controls) caption(QString::fromLatin1(c), n);
    }
    void tooltip(const QString& control, int n) { rows_.push_back({control, P::ToolTip, n, C::NotViewOnly, -1}); }
    // A tab has no control name: the row leaves it empty and is identified by the index instead.
    void tab(int index, int n, C cond = C::NotViewOnly) {
        rows_.push_back({QString(), P::TabCaption, n, cond, index});
    }
    // Moves the rows out, so this is the last call on a builder.
    std::vector<CaptionRow> take() { return std::move(rows_); }

private:
    std::vector<CaptionRow> rows_;
};

// Forms the name of one element of a control group, index in parentheses: ("lbVDiv", 1) gives
// "lbVDiv(1)".
QString numbered(const char* name, int i) {
    return QString::fromLatin1(name) + QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
}

}  // namespace

std::vector<CaptionRow> captionTable(const ModelDescription& p) {
    Builder b;
    const auto& caps = p.caps;
    const bool arlen = p.design == WindowDesign::Arlen;
    const int logic = caps.logicChannels;  // logic channels: controls 3 .. 2 + logic

    // The window's own caption and the plot tab, in every mode.
    b.caption(QString(), p.captionText, C::Always);
    b.tab(p.tabs.signal, 101, C::Always);

    // Tabs.
    b.tab(p.tabs.channels, 102);
    b.tab(p.tabs.timebase, 103);
    // A negative index means the model has no such tab, so no row may be made for it.
    if (p.tabs.logic >= 0) b.tab(p.tabs.logic, 187);
    b.tab(p.tabs.settings, 107);

    // Labels.
    b.captions({"Label5"}, 108);
    b.captions({"Label6"}, 109);
    b.caption(numbered("lbVDiv", 0), 130);
    b.caption(numbered("lbVDiv", 1), 130);
    // These indices count from 0 over the first two channels and the logic channels together: with
    // two logic channels the names run from lbProbe(0) to lbProbe(3).
    for (int i = 0; i < 2 + logic; ++i) b.caption(numbered("lbProbe", i), 131);
    b.caption(numbered("lbTimeDiv", 0), 136);
    b.caption(numbered("lbTimeDiv", 1), 136);
    b.captions({"lbTriggerSource"}, 138);
    b.captions({"lbTriggerSlope"}, 139);
    b.captions({"lbTriggerCoupling"}, 140);
    b.captions({"lbTriggerVideoStandard"}, 143);
    b.captions({"lbTriggerVideoField"}, 144);
    b.captions({"lbTriggerVideoPolarity"}, 146);
    b.captions({"lbTriggerVideoLine"}, 145);
    b.captions({"lbTriggerVideoSource"}, 138);
    // Here the channel number itself is in the name, starting at 3: two logic channels give
    // lbCH3Threshold and lbCH4Threshold, none gives no row.
    for (int n = 3; n < 3 + logic; ++n) b.caption(QStringLiteral("lbCH%1Threshold").arg(n), 148);
    for (int n = 3; n < 3 + logic; ++n) b.caption(QStringLiteral("lbCH%1Size").arg(n), 149);
    b.captions({"Label9"}, 40);
    b.captions({"Label10"}, 41);
    // The QVBorla window keeps the layout caption of its two position labels.
    const int firstYpos = p.keepsPositionLabelCaptions ? 3 : 1;
    // With two logic channels this covers 1 to 4, or 3 and 4 when the first two labels keep their
    // caption. The names are spelled "lbch" here, unlike the "lbCH" above.
    for (int n = firstYpos; n < 3 + logic; ++n) b.caption(QStringLiteral("lbch%1YposInfo").arg(n), 156);
    b.captions({"lbTriggerdelay"}, 157);
    b.captions({"lbTriggerLevel"}, 158);
    b.captions({"lbAnalogMode"}, 92);
    if (p.ctModeByCombotest) {
        // Two rows for one control under opposite conditions: the state of the combotest picks
        // text 93 or 99, so both must stay in the table.
        b.caption(QStringLiteral("lbCTMode"), 93, C::CombotestOn);
        b.caption(QStringLiteral("lbCTMode"), 99, C::CombotestOff);
    } else {
        b.captions({"lbCTMode"}, 93);
    }
    if (caps.displayStyle) b.captions({"lbDisplayStyle"}, 172);
    b.captions({"lbSignalInt"}, 175);
    b.captions({"lbZoomInt"}, 176);
    b.captions({"lbTimeBState"}, 163);
    if (caps.zoomTimeBase) {
        b.captions({"lbZoomState"}, 163);
        b.captions({"lbZoomPos"}, 164);
        b.captions({"lbZoomScale"}, 136);
    }
    if (caps.logicTrigger) {
        b.captions({"lbTriggerLogicFunction"}, 165);
        b.captions({"lbTriggerLogicWhen"}, 168);
    }
    if (caps.acquisition) b.captions({"lbAcquireAverage"}, 179);
    b.captions({"lbSaveRecall"}, 189);
    if (arlen) {
        b.captions({"lbTriggerBSlope"}, 139);
        b.captions({"lbTriggerBLevel"}, 158);
        b.captions({"lbHorPos"}, 195);
        b.captions({"lbHoldOff"}, 196);
    }
    if (caps.references) b.captions({"lbReference"}, 189);

    // Check boxes.
    b.captions({"Check1"}, 110);
    b.captions({"ckChAOn", "ckChBOn"}, 129);
    // The same channels are lettered from C in these names: k = 0 is channel 3 and gives ckChCOn,
    // k = 1 gives ckChDOn.
    for (int k = 0; k < logic; ++k) b.caption(QStringLiteral("ckCh%1On").arg(QChar(u'C' + k)), 129);
    b.captions({"ckProbeAutoA", "ckProbeAutoB"}, 132);
    for (int n = 3; n < 3 + logic; ++n) b.caption(QStringLiteral("ckProbeCH%1Auto").arg(n), 132);
    b.captions({"ckChAInv", "ckChBInv"}, 133);
    b.captions({"ckCHABWLim", "ckCHBBWLim", "ckCHBWLim"}, 162);
    if (caps.displayStyle) b.captions({"ckTraceMaxPoints"}, 177);
    b.captions({"ckDisplayTextState"}, 174);
    if (arlen) {
        b.captions({"ckMagnifyOn"}, 194);
        b.captions({"ckTriggerBState"}, 198);
    }
    if (caps.acquisition) {
        b.captions({"ckAcquireRealtime"}, 181);
        b.captions({"ckAcquirePeakdetect"}, 180);
    }
    if (caps.math)
        for (int i = 0; i < 5; ++i) b.caption(numbered("ckMathOn", i), 129);

    // Frames.
    b.captions({"Frame3"}, 111);
    b.captions({"Frame4"}, 115);
    b.captions({"Frame2"}, 160);
    b.captions({"Frame5"}, 161);
    b.captions({"frmChA"}, 125);
    b.captions({"frmChB"}, 126);
    // Indexed by logic channel, so logicChannels must not exceed the four entries; a model with
    // more needs further texts here first.
    static const int logicFrameText[] = {127, 128, 185, 186};
    for (int k = 0; k < logic; ++k) b.caption(QStringLiteral("frmCh%1").arg(QChar(u'C' + k)), logicFrameText[k]);
    b.captions({"frmTimeBaseA"}, 134);
    b.captions({"frmTimeBaseB"}, 135);
    b.captions({"frmTriggerEdge"}, 137);
    b.captions({"frmTriggerMode"}, 141);
    b.captions({"frmTriggerVideo"}, 142);
    if (caps.logicTrigger) b.captions({"frmTriggerLogic"}, 147);
    b.captions({"frmScopeMode"}, 150);
    if (caps.zoomTimeBase) b.captions({"frmZoom"}, 178);
    b.captions({"frmDisplay"}, 171);
    if (caps.acquisition) b.captions({"frmAcquire"}, 182);
    if (caps.math) b.captions({"frmMath"}, 184);
    b.captions({"frmSaveRecall"}, 188);
    if (arlen) {
        b.captions({"frmTriggerB"}, 198);
        b.captions({"frmMagnify"}, 197);
    }
    if (caps.references) b.captions({"frmReference"}, 192);

    // Button captions.
    b.captions({"Command13", "Command15"}, 42);
    b.captions({"cbReadset"}, 190);
    b.captions({"cbSaveset"}, 191);
    if (caps.references) {
        b.captions({"cbReadRef"}, 190);
        b.captions({"cbSaveRef"}, 191);
    }
    b.captions({"Command6"}, 112);
    b.captions({"Command7"}, 113);

    // Toolbar tooltips.
    b.tooltip(QStringLiteral("Command1"), 117);
    b.tooltip(QStringLiteral("Command3"), 118);
    b.tooltip(QStringLiteral("Command8"), 119);
    b.tooltip(QStringLiteral("Command11"), 120);
    // Command6 and Command7 also have captions (112 and 113); the property in the row keeps the
    // two texts of one button apart.
    b.tooltip(QStringLiteral("Command6"), 121);
    b.tooltip(QStringLiteral("Command7"), 122);
    b.tooltip(QStringLiteral("Command4"), 123);
    b.tooltip(QStringLiteral("Command5"), 124);
    b.captions({"buWaitfortrigger"}, 159);

    // Option buttons.
    b.caption(numbered("Option1", 0), 111);
    // The options of this group reuse the texts of Frame3, Frame4 and Frame2 (111, 115, 160), so a
    // changed text shows in both places.
    b.caption(numbered("Option1", 1), 115);
    b.caption(numbered("Option1", 2), 160);
    b.caption(numbered("opScopeMode", 0), 151);
    b.caption(numbered("opScopeMode", 1), 152);
    b.caption(numbered("opScopeMode", 2), 153);
    if (caps.fftMode) b.caption(numbered("opScopeMode", 3), 193);
    b.caption(numbered("opTriggermode", 0), 137);
    b.caption(numbered("opTriggermode", 1), 142);
    // The QVArlen_2 design keeps the (hidden) logic option and its caption.
    if (caps.logicTrigger || arlen) b.caption(numbered("opTriggermode", 2), 147);
    b.caption(numbered("opTriggerEdgeFilter", 0), 183);
    b.caption(numbered("opTriggerEdgeFilter", 1), 166);
    b.caption(numbered("opTriggerEdgeFilter", 2), 167);

    // The notes tab labels and the period label, in every mode.
    b.caption(QStringLiteral("Label1"), 105, C::Always);
    b.caption(QStringLiteral("Label7"), 106, C::Always);
    b.caption(QStringLiteral("lbAutoRefresh"), 155, C::Always);
    return b.take();
}

}  // namespace trevio
