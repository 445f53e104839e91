/*
 * Fills the engine's settings map with a model's starting values and registers the commands that
 * query and change them. installSettingsCommands walks one table, takes the rows whose family bit
 * matches the model, stores a value for each index and lets addKeyed bind a set and a query
 * command to the same key template. The handlers meet in that map, where the presence of a key
 * also tells whether the model has the setting. Auto Set and memory recall write to the map
 * directly, past the value check of the set commands.
 */
#include "SimSettings.h"

#include <map>
#include <memory>

#include "SimEngine.h"
#include "SimSetCommands.h"
#include "SimTraces.h"

namespace trevio::sim {

namespace {

// One bit per family, so a row names several in one mask and a single AND decides whether a model
// gets it. kLogicTrigger is 1 + 4 = 5, so kBorla is left out because 5 & 2 is 0. A new family
// needs a free bit and must also be added to kAll, which is written out as 15.
enum Family : unsigned {
    kDarvo = 1,   // QVDarvo, QVDarvo_2
    kBorla = 2,   // QVBorla, QVBorla_2
    kFosca = 4,
    kArlen = 8,   // QVArlen_2, QVCendo_2, QVElsin_2
    kAll = 15,
    kNotArlen = kDarvo | kBorla | kFosca,
    kLogicTrigger = kDarvo | kFosca,
};

// Gives exactly one bit, so callers may compare the result with == as well as test it with &. A
// tag without a case here is treated as kDarvo.
unsigned familyOf(ModelTag m) {
    switch (m) {
    case ModelTag::QVDarvo:
    case ModelTag::QVDarvo_2:
        return kDarvo;
    case ModelTag::QVBorla:
    case ModelTag::QVBorla_2:
        return kBorla;
    case ModelTag::QVFosca:
        return kFosca;
    case ModelTag::QVArlen_2:
    case ModelTag::QVCendo_2:
    case ModelTag::QVElsin_2:
        return kArlen;
    }
    return kDarvo;
}

// One setting: command pattern, key ('#' replaced by the numeric suffixes in
// order), initial values by index (channel, logic channel or expression
// number 1.. ; a single value for settings without suffix).
struct SettingRow {
    const char* pattern;
    // Needs its '#' in the same places as the pattern, since settingKey fills them with the
    // suffixes of the command received.
    const char* key;
    unsigned families;
    // For a key with '#' the length of this list decides which indices exist: two values make
    // channels 1 and 2.
    QList<QByteArray> initial;
};

// The table is built on the first call, so its QByteArray values are ready whenever an engine asks
// for them, whatever the order in which static objects are made.
const std::vector<SettingRow>& rows() {
    static const std::vector<SettingRow> table = {
        {":INSTrument:SELect", ":INST:SEL", kAll, {"DSO"}},
        {":HORizontal:MAIN:SCALe", ":HOR:MAIN:SCAL", kAll, {"1.000E-03"}},
        {":HORizontal:B:SCALe", ":HOR:B:SCAL", kAll, {"1.000E-04"}},
        {":HORizontal:B:STATe", ":HOR:B:STAT", kAll, {"OFF"}},
        {":HORizontal:ZOOM:POSition", ":HOR:ZOOM:POS", kNotArlen, {"2.500E-04"}},
        {":HORizontal:ZOOM:SCALe", ":HOR:ZOOM:SCAL", kNotArlen, {"1.000E-05"}},
        {":HORizontal:ZOOM:STATe", ":HOR:ZOOM:STAT", kNotArlen, {"OFF"}},
        {":HORizontal:DELay:TIME", ":HOR:DEL:TIME", kNotArlen, {"0.000E+00"}},
        {":TRIGger:A:TYPE", ":TRIG:A:TYPE", kAll, {"EDGE"}},
        {":TRIGger:A:MODE", ":TRIG:A:MODE", kAll, {"AUTO"}},
        {":TRIGger:A:EDGE:SOURce", ":TRIG:A:EDGE:SOUR", kAll, {"CH1"}},
        {":TRIGger:A:EDGE:SLOPe", ":TRIG:A:EDGE:SLOP", kAll, {"POS"}},
        {":TRIGger:A:EDGE:COUPling", ":TRIG:A:EDGE:COUP", kAll, {"DC"}},
        {":TRIGger:A:EDGE:LEVel", ":TRIG:A:EDGE:LEV", kAll, {"1.250E-01"}},
        {":TRIGger:A:EDGE:FILTer:LPASs", ":TRIG:A:EDGE:FILT:LPAS", kAll, {"OFF"}},
        {":TRIGger:A:EDGE:FILTer:NREJect", ":TRIG:A:EDGE:FILT:NREJ", kAll, {"ON"}},
        {":TRIGger:A:VIDeo:SOURce", ":TRIG:A:VID:SOUR", kAll, {"CH2"}},
        {":TRIGger:A:VIDeo:FIELD", ":TRIG:A:VID:FIELD", kAll, {"ALLL"}},
        {":TRIGger:A:VIDeo:STANdard", ":TRIG:A:VID:STAN", kAll, {"PAL"}},
        {":TRIGger:A:VIDeo:POLarity", ":TRIG:A:VID:POL", kAll, {"NEG"}},
        {":TRIGger:A:VIDeo:LINE", ":TRIG:A:VID:LINE", kAll, {"23"}},
        {":TRIGger:A:LOGic:FUNCtion", ":TRIG:A:LOG:FUNC", kLogicTrigger, {"OR"}},
        {":TRIGger:A:LOGic:SOURce", ":TRIG:A:LOG:SOUR", kLogicTrigger, {"\"HXLL\""}},
        {":TRIGger:A:LOGic:WHEN", ":TRIG:A:LOG:WHEN", kLogicTrigger, {"TRUE"}},
        {":HORizontal:MAGNify", ":HOR:MAGN", kArlen, {"ON"}},
        {":TRIGger:B:SLOPe", ":TRIG:B:SLOP", kArlen, {"NEG"}},
        {":TRIGger:B:LEVel", ":TRIG:B:LEV", kArlen, {"-5.000E-02"}},
        {":TRIGger:B:STATe", ":TRIG:B:STAT", kArlen, {"OFF"}},
        {":HORizontal:POSition", ":HOR:POS", kArlen, {"1.000E-04"}},
        {":HORizontal:MAIN:HOLDoff", ":HOR:MAIN:HOLD", kArlen, {"25"}},
        {":HORizontal:B:DELay:TIME", ":HOR:B:DEL:TIME", kArlen, {"2.000E-05"}},
        {":ADD:STATe", ":ADD:STAT", kAll, {"OFF"}},
        {":CHANnel#:STATe", ":CHAN#:STAT", kAll, {"ON", "OFF"}},
        {":CHANnel#:SCALe", ":CHAN#:SCAL", kAll, {"1.000E+00", "5.000E-01"}},
        {":CHANnel#:POSition", ":CHAN#:POS", kAll, {"0.000E+00", "-2.000E+00"}},
        {":CHANnel#:COUPling", ":CHAN#:COUP", kAll, {"DC", "AC"}},
        {":CHANnel#:POLarity", ":CHAN#:POL", kAll, {"NORM", "INV"}},
        {":CHANnel#:PROBe", ":CHAN#:PROB", kAll, {"1.000E-01", "1.000E+00"}},
        {":CHANnel#:PROBe:AUTO", ":CHAN#:PROB:AUTO", kAll, {"OFF", "ON"}},
        {":CHANnel#:BWLimit", ":CHAN#:BWL", kAll, {"OFF", "ON"}},
        {":CHANnel#:IMPedance", ":CHAN#:IMP", kFosca, {"1000000", "50"}},
        {":CHANnel#:OFFSet", ":CHAN#:OFFS", kFosca, {"0.000E+00", "1.000E-01"}},
        {":POD#:STATe", ":POD#:STAT", kDarvo | kFosca, {"ON"}},
        {":LOGic#:POSition", ":LOG#:POS", kDarvo | kFosca, {"1.000E+00", "2.000E+00", "3.000E+00", "4.000E+00"}},
        {":LOGic#:PROBe", ":LOG#:PROB", kDarvo | kFosca, {"1.000E-01", "1.000E-01", "1.000E+00", "1.000E+00"}},
        {":LOGic#:PROBe:AUTO", ":LOG#:PROB:AUTO", kDarvo | kFosca, {"ON", "OFF", "ON", "OFF"}},
        {":LOGic#:SIZE", ":LOG#:SIZE", kDarvo | kFosca, {"SMAL", "MED", "LARG", "MED"}},
        {":LOGic#:THReshold", ":LOG#:THR", kDarvo | kFosca, {"TTL", "CMOS", "USER1", "USER2"}},
        {":REFerence#:STATe", ":REF#:STAT", kNotArlen, {"OFF", "OFF", "ON", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF"}},
        {":MATH#:STATe", ":MATH#:STAT", kNotArlen, {"OFF", "ON", "OFF", "OFF", "OFF"}},
        {":DISPlay:FORMat", ":DISP:FORM", kAll, {"YT"}},
        {":DISPlay:STYLe", ":DISP:STYL", kNotArlen, {"VECT"}},
        {":DISPlay:TEXT:STATe", ":DISP:TEXT:STAT", kAll, {"ON"}},
        {":DISPlay:TEXT:INTensity", ":DISP:TEXT:INT", kAll, {"50"}},
        {":DISPlay:TRACe:INTensity", ":DISP:TRAC:INT", kAll, {"60"}},
        {":DISPlay:TRACe:ZOOM:INTensity", ":DISP:TRAC:ZOOM:INT", kAll, {"40"}},
        {":TRACe:POINts", ":TRAC:POIN", kNotArlen, {"MAX"}},
        {":ACQuire:AVERage:COUNt", ":ACQ:AVER:COUN", kNotArlen, {"16"}},
        {":ACQuire:REALtime", ":ACQ:REAL", kNotArlen, {"OFF"}},
        {":ACQuire:PEAKdetect", ":ACQ:PEAK", kNotArlen, {"AUTO"}},
        {":ACQuire:TYPE", ":ACQ:TYPE", kNotArlen, {"REFR"}},
        {":MATH:EXPRession#", ":MATH:EXPR#", kNotArlen, {"CH1+CH2", "  CH1*CH2", "-CH1", "CH2-CH1", "INT(CH1)"}},
    };
    return table;
}

// Threshold levels UDL1..3 of each logic channel (two suffixes). Constant
// data, so that an engine made at any time (a library's load included)
// finds it whatever the order in which the files' objects are made.
constexpr const char* kUdlInitial[] = {"1.400E+00", "2.500E+00", "-1.300E+00"};

// Puts the same n in place of every '#', so it suits keys with one suffix. ":LOG#:THR:UDL#" with 2
// would give ":LOG2:THR:UDL2".
QByteArray withIndex(const char* keyTemplate, int n) {
    QByteArray k(keyTemplate);
    return k.replace('#', QByteArray::number(n));
}

// A setting stored under its key: the set command takes a value the model
// accepts (SimSetCommands), the query answers the stored value; a key that
// was never set (a channel the model lacks) gets no reply.
void addKeyed(SimEngine& e, const QByteArray& pattern, const char* keyTemplate) {
    const QByteArray tmpl(keyTemplate);
    e.addCommand(pattern, [tmpl](SimEngine& en, const SimCommand& c) -> std::optional<SimReply> {
        applySetCommand(en, tmpl, c);
        return std::nullopt;
    });
    e.addCommand(pattern + '?', [tmpl](SimEngine& en, const SimCommand& c) -> std::optional<SimReply> {
        const QByteArray key = settingKey(tmpl, c.suffixes);
        // Looking in the map itself tells a missing key from a stored empty value. The map is held
        // in a local so that the iterator stays valid until the reply is made.
        const auto all = en.settings();
        const auto it = all.find(key);
        if (it == all.end()) return std::nullopt;
        return SimReply(it->second);
    });
}

// ":TRAC:SOUR:CAT?": the traces shown, comma-separated.
QByteArray catalogue(const SimEngine& e) {
    // The order is fixed: channels, pod, references, math. With the table's starting values a
    // QVFosca answers "CH1,POD1,RE3,MA2". The comparison with "ON" is exact, so a state has to be
    // stored in capitals to count.
    QList<QByteArray> shown;
    for (int n = 1; n <= 2; ++n) {
        if (e.setting(withIndex(":CHAN#:STAT", n)) == "ON") shown << "CH" + QByteArray::number(n);
    }
    // Only a model with a logic pod has its state (the QVArlen_2 design when
    // its pod is switched on, SimTraces.h).
    if (e.setting(":POD1:STAT") == "ON") shown << "POD1";
    for (int n = 1; n <= 9; ++n) {
        if (e.setting(withIndex(":REF#:STAT", n)) == "ON") shown << "RE" + QByteArray::number(n);
    }
    for (int n = 1; n <= 5; ++n) {
        if (e.setting(withIndex(":MATH#:STAT", n)) == "ON") shown << "MA" + QByteArray::number(n);
    }
    return shown.join(',');
}

// A memory number the instrument has: 1..9.
std::optional<int> memoryNumber(const SimCommand& c) {
    bool ok = false;
    const int n = c.argument.toInt(&ok);
    if (!ok || n < 1 || n > 9) return std::nullopt;
    return n;
}

}  // namespace

// Expects the template form of a key: ":CHAN#:COUP" is found, while ":CHAN1:COUP" gives the empty
// list that stands for a free value. The tests run from top to bottom, with the named keys ahead
// of the tests on a key's ending.
QList<QByteArray> acceptedTokens(ModelTag model, const QByteArray& key) {
    const unsigned f = familyOf(model);
    const bool fosca = f == kFosca;
    const bool arlen = f == kArlen;
    if (key == ":INST:SEL") {
        return modelProfile(model).hasFftMode ? QList<QByteArray>{"DSO", "AO", "FFT", "CT"}
                                              : QList<QByteArray>{"DSO", "AO", "CT"};
    }
    // Has to come before the endsWith("STAT") test below, which would give these two just ON and
    // OFF.
    if (key == ":HOR:B:STAT" || key == ":HOR:ZOOM:STAT") return {"ONLY", "SEAR", "OFF"};
    if (key == ":TRIG:A:TYPE") return {"EDGE", "VID", "LOG"};
    if (key == ":TRIG:A:MODE") return arlen ? QList<QByteArray>{"AUTO", "NORM"} : QList<QByteArray>{"AUTO", "NORM", "SING"};
    if (key == ":TRIG:A:EDGE:SOUR") {
        if (fosca) return {"LC0", "LC1", "LC2", "LC3", "CH1", "CH2", "EXT", "LINE", "ALT"};
        // QVBorla_2 is tested by model because it shares its family bit with QVBorla, which gets
        // the shorter list.
        if (f == kDarvo || model == ModelTag::QVBorla_2) return {"CH1", "CH2", "CH3", "CH4", "EXT", "LINE", "ALT"};
        return {"CH1", "CH2", "EXT", "LINE", "ALT"};
    }
    if (key == ":TRIG:A:EDGE:SLOP") return arlen ? QList<QByteArray>{"POS", "NEG"} : QList<QByteArray>{"POS", "NEG", "EITH"};
    if (key == ":TRIG:B:SLOP") return {"POS", "NEG"};
    if (key == ":TRIG:A:EDGE:COUP") return {"AC", "DC", "HF"};
    if (key == ":TRIG:A:VID:SOUR") return {"CH1", "CH2", "EXT"};
    if (key == ":TRIG:A:VID:FIELD") return {"ODD", "EVEN", "ALL", "LINE", "ALLL"};
    if (key == ":TRIG:A:VID:STAN") return {"PAL", "NTSC"};
    if (key == ":TRIG:A:VID:POL") return {"POS", "NEG"};
    if (key == ":TRIG:A:LOG:FUNC") return {"AND", "OR"};
    if (key == ":TRIG:A:LOG:WHEN") return {"TRUE", "FALSE"};
    if (key == ":CHAN#:COUP") return {"AC", "DC", "GND"};
    if (key == ":CHAN#:POL") return {"NORM", "INV"};
    if (key == ":LOG#:SIZE") return {"SMAL", "MED", "LARG"};
    if (key == ":LOG#:THR") {
        // USER3 is absent for the QVFosca, in step with the two threshold levels
        // installSettingsCommands creates for it.
        return fosca ? QList<QByteArray>{"TTL", "CMOS", "ECL", "USER1", "USER2"}
                     : QList<QByteArray>{"TTL", "CMOS", "ECL", "USER1", "USER2", "USER3"};
    }
    if (key == ":DISP:FORM") return {"YT", "XY"};
    if (key == ":DISP:STYL") return {"DOTS", "VECT", "OPT"};
    if (key == ":ACQ:TYPE") return {"REFR", "ROLL", "ENV", "AVER"};
    if (key == ":ACQ:PEAK") return {"AUTO", "OFF"};
    if (key == ":TRAC:POIN") return {"MAX", "DEF"};
    if (key == ":ACQ:AVER:COUN") return {"2", "4", "8", "16", "32", "64", "128", "256", "512"};
    if (key == ":CHAN#:IMP") return {"50", "1000000"};
    // Matching the end of the key serves the channel, reference, math and other switches at once.
    // A new key with one of these endings becomes an ON/OFF setting unless a test above takes it
    // first.
    if (key.endsWith("STAT") || key == ":HOR:MAGN" || key.endsWith("BWL") || key.endsWith("PROB:AUTO") ||
        key.endsWith("LPAS") || key.endsWith("NREJ") || key == ":ACQ:REAL") {
        return {"ON", "OFF"};
    }
    return {};
}

// The :SYSTem:SET:AUTO handler skips keys the model lacks, so the list may name ":HOR:ZOOM:STAT"
// although kArlen models do not have it. Channel 2 gets a new scale and position, but its on or
// off state is not listed and stays as it was.
QList<QPair<QByteArray, QByteArray>> autoSetState() {
    return {{":HOR:MAIN:SCAL", "2.000E-04"}, {":HOR:ZOOM:STAT", "OFF"},   {":TRIG:A:TYPE", "EDGE"},
            {":TRIG:A:MODE", "AUTO"},        {":TRIG:A:EDGE:SOUR", "CH1"}, {":TRIG:A:EDGE:COUP", "DC"},
            {":TRIG:A:EDGE:SLOP", "POS"},    {":TRIG:A:EDGE:LEV", "0.000E+00"}, {":CHAN1:STAT", "ON"},
            {":CHAN1:SCAL", "2.000E-01"},    {":CHAN1:POS", "0.000E+00"},  {":CHAN1:COUP", "DC"},
            {":CHAN2:SCAL", "2.000E-01"},    {":CHAN2:POS", "0.000E+00"},  {":DISP:FORM", "YT"}};
}

// Call it after installSettingsCommands, which sets the format back to "YT" and channel 2 to
// "OFF". The stored "XY" also makes the trace code give channel 2 a sine in place of its square
// wave.
void startInXyDisplay(SimEngine& e) {
    e.setSetting(":DISP:FORM", "XY");
    for (int n = 1; n <= 2; ++n) e.setSetting(withIndex(":CHAN#:STAT", n), "ON");
}

// Writes the starting values over what the keys held before. It removes no keys, so those left by
// another model stay unless the caller clears them.
void installSettingsCommands(SimEngine& e) {
    const ModelTag model = e.model();
    const unsigned family = familyOf(model);
    const int logicChannels = modelProfile(model).logicChannels;

    for (const SettingRow& r : rows()) {
        // A skipped row leaves neither a key nor a command behind.
        if ((r.families & family) == 0) continue;
        const QByteArray key(r.key);
        if (!key.contains('#')) {
            e.setSetting(key, r.initial.value(0));
        } else {
            int count = static_cast<int>(r.initial.size());
            // With two logic channels just LOG1 and LOG2 get keys, although the rows list four
            // values. Taking the minimum also keeps at(n - 1) inside the list should a profile
            // have more channels than values.
            if (key.startsWith(":LOG") || key.startsWith(":POD")) count = std::min(count, key.startsWith(":POD") ? 1 : logicChannels);
            for (int n = 1; n <= count; ++n) e.setSetting(withIndex(r.key, n), r.initial.at(n - 1));
        }
        // One registration serves every index, because the handlers build the key from the
        // suffixes of each command.
        addKeyed(e, r.pattern, r.key);
    }
    installSetCommandSpellings(e);
    if (logicChannels > 0) {
        // The QVFosca has two user threshold levels per logic channel.
        const int userLevels = model == ModelTag::QVFosca ? 2 : 3;
        // These keys have two suffixes and so cannot come from withIndex. Every channel starts
        // with the same levels, UDL1 at 1.400E+00 and UDL2 at 2.500E+00. userLevels must not
        // exceed 3, the length of kUdlInitial.
        for (int ch = 1; ch <= logicChannels; ++ch) {
            for (int l = 1; l <= userLevels; ++l) {
                e.setSetting(":LOG" + QByteArray::number(ch) + ":THR:UDL" + QByteArray::number(l),
                             QByteArray(kUdlInitial[l - 1]));
            }
        }
        addKeyed(e, ":LOGic#:THReshold:UDL#", ":LOG#:THR:UDL#");
    }

    e.addCommand(":TRACe:SOURce:CATalog?", [](SimEngine& en, const SimCommand&) -> std::optional<SimReply> {
        return SimReply(catalogue(en));
    });

    e.addCommand(":SYSTem:SET:AUTO", [](SimEngine& en, const SimCommand&) -> std::optional<SimReply> {
        const auto all = en.settings();
        for (const auto& [k, v] : autoSetState()) {
            // Without this test Auto Set would add keys the model lacks, and code that checks for
            // a key would then take the setting as present.
            if (all.count(k)) en.setSetting(k, v);
        }
        return std::nullopt;
    });

    // Front-panel setting memories 1..9: a copy of every setting.
    auto memories = std::make_shared<std::map<int, std::map<QByteArray, QByteArray>>>();
    // Both handlers hold the shared pointer, so the map lives as long as either of them, and each
    // install starts with empty memories. Saving to a used number replaces the earlier copy.
    e.addCommand(":SYSTem:FPANel:SAVE", [memories](SimEngine& en, const SimCommand& c) -> std::optional<SimReply> {
        const auto n = memoryNumber(c);
        if (!n) {
            en.addOutOfRange();
        } else {
            (*memories)[*n] = en.settings();
        }
        return std::nullopt;
    });
    e.addCommand(":SYSTem:FPANel:RECall", [memories](SimEngine& en, const SimCommand& c) -> std::optional<SimReply> {
        const auto n = memoryNumber(c);
        // A bad number and a memory that was never saved both end at end(), so one test refuses
        // the two before any setting is changed.
        const auto it = n ? memories->find(*n) : memories->end();
        if (it == memories->end()) {
            en.addOutOfRange();
        } else {
            // The current map is not cleared first, so a key added since the save keeps its
            // present value.
            for (const auto& [k, v] : it->second) en.setSetting(k, v);
        }
        return std::nullopt;
    });

    // Reference memories 1..9: saving stores the channel 1 trace there,
    // recalling shows the reference.
    if (model == ModelTag::QVFosca) {
        // Remembers which numbers were saved by command; the traces themselves are in SimTraces.
        // It starts empty, so a recall before a save gives "OUT OF RANGE" although SimTraces
        // already holds a delivered trace under that number.
        auto stored = std::make_shared<std::map<int, bool>>();
        e.addCommand(":TRACe:REFerence:SAVE", [stored](SimEngine& en, const SimCommand& c) -> std::optional<SimReply> {
            const auto n = memoryNumber(c);
            if (!n) {
                en.addOutOfRange();
            } else {
                (*stored)[*n] = true;
                saveReferenceTrace(en, *n);
            }
            return std::nullopt;
        });
        e.addCommand(":TRACe:REFerence:RECall", [stored](SimEngine& en, const SimCommand& c) -> std::optional<SimReply> {
            const auto n = memoryNumber(c);
            if (!n || !stored->count(*n)) {
                en.addOutOfRange();
            } else {
                // No samples move here: the reference is switched on and so joins the catalogue,
                // and its trace is read from SimTraces when it is queried as the source.
                en.setSetting(withIndex(":REF#:STAT", *n), "ON");
            }
            return std::nullopt;
        });
    }
}

}  // namespace trevio::sim
