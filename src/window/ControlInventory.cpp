/*
 * Builds the list of frames, rows and controls that make up an instrument window's settings tabs
 * and connection panel, as plain descriptions and not as widgets. settingsFrames joins the
 * channel, timebase and connection parts in that order, and the model description passed down
 * decides which frames and controls are there, hidden or disabled. Control names are the link to
 * the rest of the program: ControlBindings looks controls up by the same strings, so renaming one
 * here cuts it off from its write. designPlace separately gives fixed positions, by name, for the
 * connection panel.
 */
#include "window/ControlInventory.h"

namespace trevio {

// Members of a control array are named with the index in parentheses: "opScopeMode" and 2 give
// "opScopeMode(2)". ControlBindings rebuilds such names to find the selected option, and takes the
// index back out of a trigger-type name by cutting at the "(" and dropping the last character, so
// the format must stay exactly this.
QString arrayMember(const QString& name, int index) {
    return name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

namespace {

using K = ControlKind;

// Starts a control as visible and enabled; the two helpers below switch one flag off each. A
// control that differs by model is built here first and then passed through them.
ControlSpec c(const QString& name, K kind, const QString& caption = QString()) {
    return ControlSpec{name, kind, caption, true, true};
}
// Takes the spec by value and returns the changed copy, so the result has to be assigned or placed
// in a row; calling it alone changes nothing. A hidden control is still listed under its name,
// unlike one whose row is left out.
ControlSpec hidden(ControlSpec s) { s.visible = false; return s; }
ControlSpec disabled(ControlSpec s) { s.enabled = false; return s; }
QString idx(const QString& name, int i) { return arrayMember(name, i); }

// Frame of analog channel 1 (A) or 2 (B).
FrameSpec analogFrame(const ModelDescription& p, bool first) {
    // The channel is spelled three ways in the names: letter, number and zero-based index. Channel
    // 2 gives ckChBOn, scCh2YPos and lbProbe(1). Upper and lower case also vary, as in ckChBOn
    // against ckCHBBWLim, and ControlBindings compares names exactly, so the spelling has to be
    // kept letter for letter.
    const QString X = first ? QStringLiteral("A") : QStringLiteral("B");
    const QString n = first ? QStringLiteral("1") : QStringLiteral("2");
    const int i = first ? 0 : 1;
    FrameSpec f{QStringLiteral("frmCh") + X, TabRole::Channels, 0,
                first ? QStringLiteral("Channel 1") : QStringLiteral("Channel 2"), false, {}};
    // The per-channel bandwidth boxes are the visible ones only in the QVFosca
    // and QVBorla windows; elsewhere they hold the read-back state unseen.
    auto bw = c(QStringLiteral("ckCH") + X + QStringLiteral("BWLim"), K::CheckBox, QStringLiteral("BW Limit"));
    // The box is hidden and not dropped, so its name stays in the row in both cases and the row
    // keeps the same three controls.
    if (!p.perChannelBandwidthBoxes) bw = hidden(bw);
    f.rows = {
        {c(QStringLiteral("ckCh") + X + QStringLiteral("On"), K::CheckBox, QStringLiteral("On")),
         c(QStringLiteral("ckCh") + X + QStringLiteral("Inv"), K::CheckBox, QStringLiteral("Inverted"))},
        {c(idx(QStringLiteral("lbVDiv"), i), K::Label, QStringLiteral("/DIV")),
         c(QStringLiteral("txtVoltDiv") + X, K::TextBox),
         c(QStringLiteral("cbCh") + X + QStringLiteral("Coupling"), K::ComboList)},
        {c(idx(QStringLiteral("lbProbe"), i), K::Label, QStringLiteral("Probe")),
         c(QStringLiteral("cbProbe") + X, K::ComboList),
         c(QStringLiteral("ckProbeAuto") + X, K::CheckBox, QStringLiteral("Auto"))},
        {c(QStringLiteral("lbch") + n + QStringLiteral("YposInfo"), K::Label, QStringLiteral("Ypos/Div")),
         c(QStringLiteral("txtch") + n + QStringLiteral("YposValue"), K::TextBox), bw},
    };
    // The impedance options and the offset box come together under one capability. The option
    // index is what ControlBindings::option returns for the group, so 50 Ohm must stay member 0
    // and 1 MOhm member 1, whatever order they are shown in.
    if (p.caps.impedanceOffset) {
        f.rows.push_back({c(idx(QStringLiteral("opCH") + X + QStringLiteral("IMP"), 0), K::Option, QStringLiteral("50 Ohm")),
                          c(idx(QStringLiteral("opCH") + X + QStringLiteral("IMP"), 1), K::Option, QStringLiteral("1 MOhm"))});
        f.rows.push_back({c(QStringLiteral("lbCH") + X + QStringLiteral("Offset"), K::Label, QStringLiteral("Offset")),
                          c(QStringLiteral("txtCH") + X + QStringLiteral("Offset"), K::TextBox)});
    }
    // The position bar is added after the optional rows so that it ends the frame with or without
    // them. It works in thousandths of a division: a value of 1500 is shown as 1.50 in the
    // txtch...YposValue box, which ControlBindings pairs with it by name.
    f.rows.push_back({c(QStringLiteral("scCh") + n + QStringLiteral("YPos"), K::ScrollV)});
    return f;
}

// Frame of logic channel k (1..4): controls numbered 3..6, frames C..F.
FrameSpec logicFrame(const ModelDescription& p, int k) {
    // Logic channels carry on the numbering of the two analog ones: k = 1 gives number 3 and
    // letter C, k = 4 gives number 6 and letter F. singleValueBars undoes the shift when it sends,
    // so scCh3YPos goes out as :LOG1:POS. k must stay within 1 to 4, because the caption is read
    // at k - 1 from an array of four.
    const int n = k + 2;
    const QString N = QString::number(n);
    const QString letter = QString(QChar(u'B' + k));
    static const char* captions[] = {"Logic Probe 1", "Logic Probe 2", "Logic Probe 3", "Logic Probe 4"};
    // Where the model has a logic tab, the frames stand there two to a column: k = 1 and 2 in
    // column 0, k = 3 and 4 in column 1. Without that tab they all go to column 1 of the channels
    // tab, which channelTab keeps free for them when there are two.
    FrameSpec f{QStringLiteral("frmCh") + letter,
                p.tabs.logic >= 0 ? TabRole::Logic : TabRole::Channels,
                p.tabs.logic >= 0 ? (k - 1) / 2 : 1, QString::fromLatin1(captions[k - 1]), false, {}};
    const bool fosca = p.design == WindowDesign::Fosca;
    // Makes the label and text box row of one user threshold level. It reads k through N and the
    // design from the enclosing function, so it can serve all three levels while the rows below
    // are built.
    auto user = [&](int u) {
        const QString s = QString::number(u);
        ControlSpec lb = c(QStringLiteral("lbCH") + N + QStringLiteral("LogicThreholdU") + s, K::Label,
                           QStringLiteral("User") + s);
        ControlSpec tx = c(QStringLiteral("txtCH") + N + QStringLiteral("LogicThreholdU") + s, K::TextBox);
        // QVFosca: the third user level is hidden in every frame; the first two
        // are fixed for logic channels 2 to 4.
        if (fosca && u == 3) { lb = hidden(lb); tx = hidden(tx); }
        // Only the text box is disabled; its label keeps its normal look. In the Fosca design
        // txtCH3LogicThreholdU1 (k = 1) can be edited while txtCH4LogicThreholdU1 (k = 2) cannot.
        if (fosca && u < 3 && k > 1) tx = disabled(tx);
        return ControlRow{lb, tx};
    };
    // The probe labels share one array with the analog frames, which use members 0 and 1. The
    // index n - 1 goes on from there: lbProbe(2) for the first logic channel up to lbProbe(5) for
    // the fourth. An index starting again at 0 would give two controls the same name.
    f.rows = {
        {c(QStringLiteral("ckCh") + letter + QStringLiteral("On"), K::CheckBox, QStringLiteral("On"))},
        {c(idx(QStringLiteral("lbProbe"), n - 1), K::Label, QStringLiteral("Probe")),
         c(QStringLiteral("cbCH") + N + QStringLiteral("Probe"), K::ComboList),
         c(QStringLiteral("ckProbeCH") + N + QStringLiteral("Auto"), K::CheckBox, QStringLiteral("Auto"))},
        {c(QStringLiteral("lbCH") + N + QStringLiteral("Threshold"), K::Label, QStringLiteral("Threshold")),
         c(QStringLiteral("cbCH") + N + QStringLiteral("Threshold"), K::ComboList)},
        {c(QStringLiteral("lbCH") + N + QStringLiteral("Size"), K::Label, QStringLiteral("Size")),
         c(QStringLiteral("cbCH") + N + QStringLiteral("Size"), K::ComboList)},
        user(1), user(2), user(3),
        {c(QStringLiteral("lbch") + N + QStringLiteral("YposInfo"), K::Label, QStringLiteral("Ypos-div")),
         c(QStringLiteral("txtch") + N + QStringLiteral("YposValue"), K::TextBox)},
        {c(QStringLiteral("scCh") + N + QStringLiteral("YPos"), K::ScrollV)},
    };
    return f;
}

// Returns the frames of the channels tab, along with the logic frames even when these carry the
// logic tab's role. The role in each frame, and not the function that made it, tells which tab it
// belongs to.
std::vector<FrameSpec> channelTab(const ModelDescription& p) {
    std::vector<FrameSpec> v;
    v.push_back(analogFrame(p, true));
    v.push_back(analogFrame(p, false));
    for (int k = 1; k <= p.caps.logicChannels; ++k) v.push_back(logicFrame(p, k));
    // Columns of the tab: the analog channels first, then the logic channels
    // (on this tab only in the QVDarvo design), then mode, display,
    // acquisition and maths.
    const bool logicHere = p.caps.logicChannels == 2;
    // With two logic channels column 1 is theirs, so the mode frames move to column 0 with the
    // analog channels and the display frame to column 2. This test counts channels while
    // logicFrame asks for a logic tab; a model with logic channels, no logic tab and a count other
    // than two would put logic, mode and display frames all in column 1.
    const int modeCol = logicHere ? 0 : 1;
    const int col = logicHere ? 2 : 1;

    // This frame has no caption. ControlBindings finds it by the name frmChAB and, for models
    // whose write plan asks for it, treats a mouse release on the frame itself as a reason to
    // write the settings.
    FrameSpec ab{QStringLiteral("frmChAB"), TabRole::Channels, modeCol, QString(), false, {}};
    auto bw = c(QStringLiteral("ckCHBWLim"), K::CheckBox, QStringLiteral("BW Limit"));
    if (p.design == WindowDesign::Fosca || p.design == WindowDesign::Arlen) bw = hidden(bw);
    ab.rows = {{c(QStringLiteral("ckXY"), K::CheckBox, QStringLiteral("XY")),
                c(QStringLiteral("ckAddCH1CH2"), K::CheckBox, QStringLiteral("ADD"))},
               {bw}};
    if (p.caps.displayStyle)
        ab.rows.push_back({hidden(c(QStringLiteral("ckTraceMaxPoints"), K::CheckBox, QStringLiteral("Max. trace points")))});
    v.push_back(ab);

    FrameSpec mode{QStringLiteral("frmScopeMode"), TabRole::Channels, modeCol, QStringLiteral("Mode"), false, {}};
    // The number in the name is the mode index that ControlBindings::option reports, so a mode
    // that a design does not offer is hidden and the others keep their numbers: in the Arlen
    // design Analog is still member 1 although Digital is not seen.
    auto digital = c(QStringLiteral("opScopeMode(0)"), K::Option, QStringLiteral("Digital"));
    if (p.design == WindowDesign::Arlen) digital = hidden(digital);
    mode.rows = {{digital}, {c(QStringLiteral("opScopeMode(1)"), K::Option, QStringLiteral("Analog"))},
                 {c(QStringLiteral("opScopeMode(2)"), K::Option, QStringLiteral("Component tester"))}};
    if (p.caps.fftMode) {
        // FFT starts disabled wherever the model has the mode, and in the Arlen design it is
        // hidden as well. The two flags are independent, so applying one helper after the other
        // keeps both.
        auto fft = disabled(c(QStringLiteral("opScopeMode(3)"), K::Option, QStringLiteral("FFT")));
        if (p.design == WindowDesign::Arlen) fft = hidden(fft);
        mode.rows.push_back({fft});
    }
    v.push_back(mode);

    // The display bars are listed for every model, without a capability test. Names starting with
    // "sc" are passed over by controlBindings and handled by singleValueBars; there the text and
    // zoom intensity bars send alone on each change, the signal intensity bar only if the write
    // plan says so.
    FrameSpec disp{QStringLiteral("frmDisplay"), TabRole::Channels, col, QStringLiteral("Display"), false, {}};
    if (p.caps.displayStyle)
        disp.rows.push_back({c(QStringLiteral("lbDisplayStyle"), K::Label, QStringLiteral("Style")),
                             c(QStringLiteral("cbDisplayStyle"), K::ComboList)});
    disp.rows.push_back({c(QStringLiteral("ckDisplayTextState"), K::CheckBox, QStringLiteral("Text On")),
                         c(QStringLiteral("scTextInt"), K::ScrollH)});
    disp.rows.push_back({c(QStringLiteral("lbSignalInt"), K::Label, QStringLiteral("Signal int.")),
                         c(QStringLiteral("scSignalInt"), K::ScrollH)});
    disp.rows.push_back({c(QStringLiteral("lbZoomInt"), K::Label, QStringLiteral("Zoom int.")),
                         c(QStringLiteral("scZoomInt"), K::ScrollH)});
    v.push_back(disp);

    // Acquisition and maths stand in column 2. In a window with two logic channels the display
    // frame is there too, and since it is added earlier it precedes them in the list.
    if (p.caps.acquisition) {
        FrameSpec acq{QStringLiteral("frmAcquire"), TabRole::Channels, 2, QStringLiteral("Acquire"), false, {}};
        acq.rows = {{c(QStringLiteral("cbAcquireType"), K::ComboList)},
                    {c(QStringLiteral("lbAcquireAverage"), K::Label, QStringLiteral("Average")),
                     c(QStringLiteral("cbAcquireAverage"), K::ComboList)},
                    {c(QStringLiteral("ckAcquirePeakdetect"), K::CheckBox, QStringLiteral("Peak detect Auto"))},
                    {c(QStringLiteral("ckAcquireRealtime"), K::CheckBox, QStringLiteral("Random Auto"))}};
        v.push_back(acq);
    }
    if (p.caps.math) {
        FrameSpec math{QStringLiteral("frmMath"), TabRole::Channels, 2, QStringLiteral("Math function"), true, {}};
        // The index counts from 0 but the text from 1, so txtMathExpr(0) carries MA1 and
        // txtMathExpr(4) carries MA5. The check boxes start disabled and the expression boxes do
        // not. ControlBindings leaves names beginning with txtMathExpr out of its decimal
        // separator handling, so a typed "." or "," stays as it is.
        for (int i = 0; i < 5; ++i)
            math.rows.push_back({disabled(c(idx(QStringLiteral("ckMathOn"), i), K::CheckBox, QStringLiteral("On"))),
                                 c(idx(QStringLiteral("txtMathExpr"), i), K::TextBox, QStringLiteral("MA") + QString::number(i + 1))});
        v.push_back(math);
    }
    return v;
}

// Column 0 takes the timebases, zoom or magnifier and the memory frames, column 1 the trigger mode
// and edge trigger, column 2 the video, logic and B triggers. Frames that depend on a capability
// are left out altogether when the model lacks it, so code looking for their controls must cope
// with finding none.
std::vector<FrameSpec> timebaseTab(const ModelDescription& p) {
    std::vector<FrameSpec> v;
    const auto T = TabRole::Timebase;
    v.push_back({QStringLiteral("frmTimeBaseA"), T, 0, QStringLiteral("Timebase A"), false,
                 {{c(QStringLiteral("lbTimeDiv(0)"), K::Label, QStringLiteral("t/DIV")),
                   c(QStringLiteral("cbTimeDivA"), K::ComboList)}}});
    v.push_back({QStringLiteral("frmTimeBaseB"), T, 0, QStringLiteral("Timebase B"), false,
                 {{c(QStringLiteral("lbTimeDiv(1)"), K::Label, QStringLiteral("t/DIV")),
                   c(QStringLiteral("cbTimeDivB"), K::ComboList)},
                  {c(QStringLiteral("lbTimeBState"), K::Label, QStringLiteral("State")),
                   c(QStringLiteral("cbTimeBState"), K::ComboList)}}});
    // The zoom inputs start disabled while their labels stay enabled.
    if (p.caps.zoomTimeBase)
        v.push_back({QStringLiteral("frmZoom"), T, 0, QStringLiteral("Zoom"), false,
                     {{c(QStringLiteral("lbZoomState"), K::Label, QStringLiteral("State")),
                       disabled(c(QStringLiteral("cbZoom"), K::ComboList))},
                      {c(QStringLiteral("lbZoomPos"), K::Label, QStringLiteral("Position")),
                       disabled(c(QStringLiteral("txtZoomPos"), K::TextBox))},
                      {c(QStringLiteral("lbZoomScale"), K::Label, QStringLiteral("t/DIV")),
                       disabled(c(QStringLiteral("cbZoomScale"), K::ComboList))}}});
    if (p.caps.magnifier)
        v.push_back({QStringLiteral("frmMagnify"), T, 0, QStringLiteral("Hor. magnifikation"), true,
                     {{c(QStringLiteral("ckMagnifyOn"), K::CheckBox, QStringLiteral("Horizontal x10"))},
                      {c(QStringLiteral("lbHorPos"), K::Label, QStringLiteral("Hor. pos. in div")),
                       c(QStringLiteral("txtHorPos"), K::TextBox)}}});

    FrameSpec mode{QStringLiteral("frmTriggerMode"), T, 1, QStringLiteral("Trigger Mode"), false, {}};
    // The kind, not the name's prefix, says what a control is: cbReset is a button here, as are
    // cbReadset and cbSaveset further down. ControlBindings takes the prefix "cb" to mean a list
    // and connects only a combo box under it, so a button with that prefix would not start a
    // write.
    mode.rows = {{c(QStringLiteral("cbTriggerMode"), K::ComboList),
                  disabled(c(QStringLiteral("cbReset"), K::Button, QStringLiteral("Reset")))},
                 {c(QStringLiteral("lbTriggerdelay"), K::Label, QStringLiteral("Trig. delay")),
                  c(QStringLiteral("txtTriggerDelay"), K::TextBox)}};
    // The hold-off bar hangs on the same capability as the magnifier frame. If the bar is absent,
    // singleValueBars drops the hold-off entry even when the write plan has a step for it, since
    // it keeps only bars the window has.
    if (p.caps.magnifier)
        mode.rows.push_back({c(QStringLiteral("lbHoldOff"), K::Label, QStringLiteral("Holdoff in %")),
                             c(QStringLiteral("scHoldOff"), K::ScrollH)});
    // Where the write plan has these options switch controls, clicking member 0 enables the edge
    // lists and disables the video controls, and member 1 does the reverse. ControlBindings reads
    // the index from the name and ignores any other, so the logic option at member 2 switches
    // nothing.
    mode.rows.push_back({c(QStringLiteral("opTriggermode(0)"), K::Option, QStringLiteral("Edge trigger"))});
    mode.rows.push_back({c(QStringLiteral("opTriggermode(1)"), K::Option, QStringLiteral("Video trigger"))});
    if (p.caps.logicTrigger)
        mode.rows.push_back({c(QStringLiteral("opTriggermode(2)"), K::Option, QStringLiteral("Logic trigger"))});
    else if (p.design == WindowDesign::Arlen)
        mode.rows.push_back({hidden(c(QStringLiteral("opTriggermode(2)"), K::Option, QStringLiteral("Logic trigger")))});
    v.push_back(mode);

    // ControlBindings::switchTriggerControls switches the source, slope and coupling lists by
    // name. The level box and the filter options are not in its list and keep their state when the
    // trigger type changes.
    v.push_back({QStringLiteral("frmTriggerEdge"), T, 1, QStringLiteral("Edge trigger"), false,
                 {{c(QStringLiteral("lbTriggerSource"), K::Label, QStringLiteral("Source")),
                   c(QStringLiteral("cbTriggerSource"), K::ComboList)},
                  {c(QStringLiteral("lbTriggerSlope"), K::Label, QStringLiteral("Slope")),
                   c(QStringLiteral("cbTriggerSlope"), K::ComboList)},
                  {c(QStringLiteral("lbTriggerCoupling"), K::Label, QStringLiteral("Coupling")),
                   c(QStringLiteral("cbTriggerCoupling"), K::ComboList)},
                  {c(QStringLiteral("lbTriggerLevel"), K::Label, QStringLiteral("Trig. level")),
                   c(QStringLiteral("txtTriggerLevel"), K::TextBox)},
                  {c(QStringLiteral("opTriggerEdgeFilter(0)"), K::Option, QStringLiteral("Filter Off"))},
                  {c(QStringLiteral("opTriggerEdgeFilter(1)"), K::Option, QStringLiteral("LF Filter"))},
                  {c(QStringLiteral("opTriggerEdgeFilter(2)"), K::Option, QStringLiteral("Noise reject"))}}});

    // All five inputs of this frame, the four lists and the line box, are switched together by
    // switchTriggerControls; the labels are left alone. An input added here stays enabled with the
    // edge trigger unless its name is added there too.
    v.push_back({QStringLiteral("frmTriggerVideo"), T, 2, QStringLiteral("Video trigger"), false,
                 {{c(QStringLiteral("lbTriggerVideoSource"), K::Label, QStringLiteral("Source")),
                   c(QStringLiteral("cbTriggerVideoSource"), K::ComboList)},
                  {c(QStringLiteral("lbTriggerVideoStandard"), K::Label, QStringLiteral("Standard")),
                   c(QStringLiteral("cbTriggerVideoStandard"), K::ComboList)},
                  {c(QStringLiteral("lbTriggerVideoField"), K::Label, QStringLiteral("Field")),
                   c(QStringLiteral("cbTriggerVideoField"), K::ComboList)},
                  {c(QStringLiteral("lbTriggerVideoPolarity"), K::Label, QStringLiteral("Polarity")),
                   c(QStringLiteral("cbTriggerVideoPolarity"), K::ComboList)},
                  {c(QStringLiteral("lbTriggerVideoLine"), K::Label, QStringLiteral("Line")),
                   c(QStringLiteral("txtTriggerVideoLine"), K::TextBox)}}});

    if (p.caps.logicTrigger) {
        FrameSpec lg{QStringLiteral("frmTriggerLogic"), T, 2, QStringLiteral("Logic trigger"), false, {}};
        lg.rows = {{c(QStringLiteral("lbTriggerLogicFunction"), K::Label, QStringLiteral("Function")),
                    c(QStringLiteral("cbTriggerLogicFunction"), K::ComboList)},
                   {c(QStringLiteral("lbTriggerLogicWhen"), K::Label, QStringLiteral("Condition")),
                    c(QStringLiteral("cbTriggerLogicWhen"), K::ComboList)}};
        // In the Fosca design every logic input has its own list, members 0 to 3, labelled LC 0 to
        // LC 3.
        if (p.design == WindowDesign::Fosca) {
            for (int i = 0; i < 4; ++i)
                lg.rows.push_back({c(idx(QStringLiteral("lbTrgLogCh"), i), K::Label, QStringLiteral("LC ") + QString::number(i)),
                                   c(idx(QStringLiteral("cbTrgLogCh"), i), K::ComboList)});
        } else {
            // Here inputs 0 and 1 are a pair of options beside a single list, so there is a
            // cbTrgLogCh(1) but no cbTrgLogCh(0). Code stepping through the array has to skip the
            // missing member, as controlBindings does. The captions run one ahead of the index:
            // opTrgLogCh(0) reads CH 1 and cbTrgLogCh(3) belongs to CH 4.
            lg.rows.push_back({c(QStringLiteral("opTrgLogCh(0)"), K::Option, QStringLiteral("CH 1")),
                               c(QStringLiteral("opTrgLogCh(1)"), K::Option, QStringLiteral("CH 2")),
                               c(QStringLiteral("cbTrgLogCh(1)"), K::ComboList)});
            lg.rows.push_back({c(QStringLiteral("lbTrgLogCh(2)"), K::Label, QStringLiteral("CH 3")),
                               c(QStringLiteral("cbTrgLogCh(2)"), K::ComboList)});
            lg.rows.push_back({c(QStringLiteral("lbTrgLogCh(3)"), K::Label, QStringLiteral("CH 4")),
                               c(QStringLiteral("cbTrgLogCh(3)"), K::ComboList)});
        }
        v.push_back(lg);
    }
    if (p.caps.triggerB)
        v.push_back({QStringLiteral("frmTriggerB"), T, 2, QStringLiteral("Trigger B"), true,
                     {{c(QStringLiteral("ckTriggerBState"), K::CheckBox, QStringLiteral("Trigger B"))},
                      {c(QStringLiteral("lbTriggerBSlope"), K::Label, QStringLiteral("Slope")),
                       c(QStringLiteral("cbTriggerBSlope"), K::ComboList)},
                      {c(QStringLiteral("lbTriggerBLevel"), K::Label, QStringLiteral("Trig. level")),
                       c(QStringLiteral("txtTriggerBLevel"), K::TextBox)}}});

    v.push_back({QStringLiteral("frmSaveRecall"), T, 0, QStringLiteral("Settings"), true,
                 {{c(QStringLiteral("lbSaveRecall"), K::Label, QStringLiteral("Memory")),
                   c(QStringLiteral("txtSaveRecall"), K::TextBox, QStringLiteral("1")),
                   c(QStringLiteral("udSaveRecall"), K::UpDown)},
                  {c(QStringLiteral("cbReadset"), K::Button, QStringLiteral("Recall")),
                   c(QStringLiteral("cbSaveset"), K::Button, QStringLiteral("Save"))}}});
    // The reference-memory frame stands hidden where the instrument keeps
    // no reference memories: its commands would have nothing to reach.
    if (p.caps.references)
        v.push_back({QStringLiteral("frmReference"), T, 0, QStringLiteral("Reference"), p.caps.referenceMemories,
                     {{c(QStringLiteral("lbReference"), K::Label, QStringLiteral("Memory")),
                       c(QStringLiteral("txtreference"), K::TextBox, QStringLiteral("1")),
                       c(QStringLiteral("udReference"), K::UpDown)},
                      {c(QStringLiteral("cbReadRef"), K::Button, QStringLiteral("Recall")),
                       c(QStringLiteral("cbSaveRef"), K::Button, QStringLiteral("Save"))}}});
    return v;
}

// The connection panel: the interface choice (on screen Serial, USB,
// Ethernet), then the serial, USB and Ethernet frames and the auto-read
// period, one under the other (their places: designPlace).
std::vector<FrameSpec> connectionPanel(const ModelDescription& p) {
    const auto S = TabRole::Settings;
    std::vector<FrameSpec> v;
    // The options are listed in screen order, but their indexes are not: USB is member 2 and
    // Ethernet member 1. Code that acts on the choice must go by the index in the name and not by
    // position; designPlace likewise puts member 2 between the other two.
    v.push_back({QStringLiteral("Frame5"), S, 0, QStringLiteral("Select com. Interface"), true,
                 {{c(QStringLiteral("Option1(0)"), K::Option, QStringLiteral("Serial port")),
                   c(QStringLiteral("Option1(2)"), K::Option, QStringLiteral("USB")),
                   c(QStringLiteral("Option1(1)"), K::Option, QStringLiteral("Ethernet"))}}});
    // The baud rate box accepts typed values only for models whose description allows it;
    // otherwise it is a plain list under the same name.
    v.push_back({QStringLiteral("Frame3"), S, 0, QStringLiteral("Serial port"), true,
                 {{c(QStringLiteral("Label5"), K::BorderLabel, QStringLiteral("Ser. port")),
                   c(QStringLiteral("Label6"), K::BorderLabel, QStringLiteral("Baudrate")),
                   c(QStringLiteral("Label10"), K::BorderLabel, QStringLiteral("Parity: none")),
                   c(QStringLiteral("Label9"), K::BorderLabel, QStringLiteral("Stop Bits: 1"))},
                  {c(QStringLiteral("Combo1"), K::ComboList),
                   c(QStringLiteral("Combo2"), p.baudBoxEditable ? K::ComboEdit : K::ComboList),
                   c(QStringLiteral("Check1"), K::CheckBox, QStringLiteral("Handshake CTS/RTS"))},
                  {c(QStringLiteral("Command2"), K::Button, QStringLiteral("Test")),
                   c(QStringLiteral("Label4"), K::ResultLabel)}}});
    v.push_back({QStringLiteral("Frame2"), S, 0, QStringLiteral("USB"), true,
                 {{c(QStringLiteral("Command13"), K::Button, QStringLiteral("Search instruments")),
                   c(QStringLiteral("CoUSBPort"), K::ComboEdit)},
                  {c(QStringLiteral("Command12"), K::Button, QStringLiteral("Test")),
                   c(QStringLiteral("lbUSB_Test"), K::ResultLabel)}}});
    v.push_back({QStringLiteral("Frame4"), S, 0, QStringLiteral("Ethernet"), true,
                 {{c(QStringLiteral("Command15"), K::Button, QStringLiteral("Search instruments")),
                   c(QStringLiteral("coEthInfo"), K::ComboEdit, QStringLiteral("   ---"))},
                  {c(QStringLiteral("Label3"), K::BorderLabel, QStringLiteral("IP:")),
                   c(QStringLiteral("Text1"), K::TextBox),
                   c(QStringLiteral("Label8"), K::BorderLabel, QStringLiteral("Port:")),
                   c(QStringLiteral("Text2"), K::TextBox)},
                  {c(QStringLiteral("Command9"), K::Button, QStringLiteral("Test")),
                   c(QStringLiteral("Label2"), K::ResultLabel)}}});
    v.push_back({QStringLiteral("Frame1"), S, 0, QString(), p.printCopyVisible,
                 {{c(QStringLiteral("txtAutoRefresh"), K::TextBox),
                   c(QStringLiteral("lbAutoRefresh"), K::Label, QStringLiteral("[Auto] Signal actualisation time in sec."))}}});
    return v;
}

}  // namespace

// Looks up the place of a connection panel frame or control by its exact name, case included
// (CoUSBPort, but coEthInfo). Places are in twips, 15 to a pixel at 96 dpi, so a left edge of 240
// is 16 pixels.
TwipsRect designPlace(const QString& name) {
    struct Place { const char* name; TwipsRect place; };
    // The numbers are left, top, width and height. A control's place counts from its own frame:
    // Label5 at top 270 in Frame3 at top 1230 lies 1500 down the panel. Frames do not push each
    // other: Frame3 ends at 1230 + 1335 = 2565 and Frame2 starts at 2880, so making one taller by
    // more than the gap means moving those below. A control added to connectionPanel needs an
    // entry here.
    static const Place places[] = {
        {"Frame5", {240, 390, 8595, 615}},
        {"Option1(0)", {270, 270, 3045, 255}},
        {"Option1(2)", {3420, 270, 2325, 255}},
        {"Option1(1)", {5790, 270, 2625, 255}},
        {"Frame3", {240, 1230, 8595, 1335}},
        {"Label5", {120, 270, 915, 255}},
        {"Combo1", {120, 510, 915, 315}},
        {"Label6", {1500, 270, 1155, 255}},
        {"Combo2", {1500, 510, 1155, 315}},
        {"Label10", {2940, 270, 2325, 255}},
        {"Label9", {5430, 270, 2445, 255}},
        {"Check1", {2940, 600, 2115, 255}},
        {"Command2", {120, 930, 915, 315}},
        {"Label4", {1500, 930, 6975, 315}},
        {"Frame2", {240, 2880, 8595, 1065}},
        {"Command13", {120, 270, 1695, 315}},
        {"CoUSBPort", {1890, 270, 6645, 315}},
        {"Command12", {120, 630, 1095, 315}},
        {"lbUSB_Test", {1290, 630, 7215, 315}},
        {"Frame4", {225, 4230, 8595, 1620}},
        {"Command15", {135, 315, 1695, 315}},
        {"coEthInfo", {1890, 315, 6600, 315}},
        {"Label3", {1890, 765, 345, 315}},
        {"Text1", {2295, 765, 2175, 315}},
        {"Label8", {4680, 765, 555, 315}},
        {"Text2", {5265, 765, 1335, 315}},
        {"Command9", {120, 1215, 1095, 315}},
        {"Label2", {1305, 1215, 7185, 315}},
        {"Frame1", {240, 6150, 8595, 555}},
        {"txtAutoRefresh", {90, 180, 675, 285}},
        {"lbAutoRefresh", {780, 240, 3285, 225}},
    };
    for (const Place& p : places)
        if (name == QLatin1String(p.name)) return p.place;
    // A name without an entry, such as any control of the channels tab, gives a default rectangle
    // and no error, so a misspelt name shows up only as a wrong place.
    return {};
}

std::vector<FrameSpec> settingsFrames(const ModelDescription& profile) {
    std::vector<FrameSpec> v = channelTab(profile);
    // The returned vector is a temporary that lives until the loop ends, and nothing else refers
    // to it, so its frames can be moved out instead of copied.
    for (auto& f : timebaseTab(profile)) v.push_back(std::move(f));
    for (auto& f : connectionPanel(profile)) v.push_back(std::move(f));
    return v;
}

}  // namespace trevio
