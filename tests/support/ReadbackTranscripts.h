// Readback transcripts of the wire shared by the settings and window tests,
// written from the instrument's documented query order: one query a word.
#pragma once

#include <QByteArray>
#include <vector>

namespace trevio::test {

// The lines of a transcript written one query a word, in wire order.
inline std::vector<QByteArray> transcriptLines(const char* text) {
    std::vector<QByteArray> out;
    for (const QByteArray& l : QByteArray(text).split(' ')) {
        if (!l.isEmpty()) out.push_back(l);
    }
    return out;
}

// The readback of the reference design (QVDarvo, QVDarvo_2) in digital mode.
inline constexpr const char* kDarvoDigital =
    "*idn? :INST:SEL? :hor:main:scal? :hor:b:scal? :hor:b:state? :hor:zoom:pos? :hor:zoom:scal? "
    ":hor:zoom:state? :HOR:DEL:TIME? :TRIG:A:TYPE? :TRIG:A:MODE? :TRIG:A:EDGE:SOUR? :TRIG:A:EDGE:SLOP? "
    ":TRIG:A:EDGE:COUP? :TRIG:A:EDGE:LEV? :TRIG:A:EDGE:FILT:LPAS? :TRIG:A:EDGE:FILT:NREJ? :TRIG:A:VID:SOUR? "
    ":TRIG:A:VID:FIELD? :TRIG:A:VID:STAN? :TRIG:A:VID:POL? :TRIG:A:VID:LINE? :TRIG:A:LOG:FUNC? "
    ":TRIG:A:LOG:SOUR? :TRIG:A:LOG:WHEN? :TRAC:SOUR:CAT? :ADD:STAT? :CHAN1:SCAL? :CHAN1:Pos? :CHAN1:COUP? "
    ":CHAN1:POL? :CHAN1:PROB? :CHAN1:PROB:AUTO? :CHAN1:BWL? :CHAN2:SCAL? :CHAN2:Pos? :CHAN2:COUP? "
    ":CHAN2:POL? :CHAN2:PROB? :CHAN2:PROB:AUTO? :CHAN2:BWL? :LOG1:Pos? :LOG1:PROB? :LOG1:PROB:AUTO? "
    ":LOG1:SIZE? :LOG1:THR? :LOG1:THR:UDL1? :LOG1:THR:UDL2? :LOG1:THR:UDL3? :LOG2:Pos? :LOG2:PROB? "
    ":LOG2:PROB:AUTO? :LOG2:SIZE? :LOG2:THR? :LOG2:THR:UDL1? :LOG2:THR:UDL2? :LOG2:THR:UDL3? :DISP:FORM? "
    ":DISP:STYL? :DISP:TEXT:STAT? :DISP:TEXT:INT? :DISP:TRAC:INT? :DISP:TRAC:ZOOM:INT? :TRAC:POIN? "
    ":ACQ:AVER:COUN? :ACQ:REAL? :ACQ:PEAK? :ACQ:TYPE? :MATH:EXPR1? :MATH:EXPR2? :MATH:EXPR3? :MATH:EXPR4? "
    ":MATH:EXPR5?";

// The readback of the QVArlen_2 design (QVArlen_2, QVCendo_2, QVElsin_2) in
// analog mode.
inline constexpr const char* kArlenAnalog =
    "*idn? :INST:SEL? :hor:main:scal? :hor:b:scal? :hor:b:state? :TRIG:A:TYPE? :TRIG:A:MODE? "
    ":TRIG:A:EDGE:SOUR? :TRIG:A:EDGE:SLOP? :TRIG:A:EDGE:COUP? :TRIG:A:EDGE:LEV? :TRIG:A:EDGE:FILT:LPAS? "
    ":TRIG:A:EDGE:FILT:NREJ? :TRIG:A:VID:SOUR? :TRIG:A:VID:FIELD? :TRIG:A:VID:STAN? :TRIG:A:VID:POL? "
    ":TRIG:A:VID:LINE? :HOR:MAGN? :TRIG:B:SLOP? :TRIG:B:LEV? :TRIG:B:STAT? :HOR:POS? :HOR:MAIN:HOLD? "
    ":HOR:B:DEL:TIME? :CHAN1:STAT? :CHAN2:STAT? :ADD:STAT? :CHAN1:SCAL? :CHAN1:Pos? :CHAN1:COUP? :CHAN1:POL? "
    ":CHAN1:PROB? :CHAN1:PROB:AUTO? :CHAN1:BWL? :CHAN2:SCAL? :CHAN2:Pos? :CHAN2:COUP? :CHAN2:POL? "
    ":CHAN2:PROB? :CHAN2:PROB:AUTO? :CHAN2:BWL? :DISP:FORM? :DISP:TEXT:STAT? :DISP:TEXT:INT? :DISP:TRAC:INT? "
    ":DISP:TRAC:ZOOM:INT?";

}  // namespace trevio::test
