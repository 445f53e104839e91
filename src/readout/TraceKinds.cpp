/*
 * Describes the five kinds of instrument reads as constant data and turns a failed block read into
 * the two texts of its log entry. The trace readout asks for a kind's description to choose its
 * commands and the name of the reader in its error reports. After a failed read it passes family,
 * link and failure on; these three select one table row, and the row, the model and the place or
 * driver status make up the texts. Nothing here changes after its first construction, so the calls
 * need no order among themselves.
 */
#include "readout/TraceKinds.h"

#include "core/Texts.h"

namespace trevio {

namespace {

using F = TraceFamily;
using L = LinkKind;
using B = BlockFailure;

// Derives the three reader names from the exchange's own name, so only that one name is written
// per kind. The name must begin with "fnc_": the prefix is cut by its length, without a check.
TraceKind kind(F f, const char* proc, const char* prefix, bool zoom, bool yDis, int maxNumber) {
    const QString p = QString::fromLatin1(proc);
    // For "fnc_ReadRefData" this leaves "ReadRefData", and the readers become
    // "fnc_Com_ReadRefData", "fnc_ETH_ReadRefData" and "fnc_USB_ReadRefData".
    const QString rest = p.mid(QStringLiteral("fnc_").size());
    // The values follow the field order of TraceKind. The readers must stand in the order Serial,
    // Ethernet, Usb, because readBlock picks one by the numeric value of LinkKind.
    return {f,
            p,
            {QStringLiteral("fnc_Com_") + rest, QStringLiteral("fnc_ETH_") + rest, QStringLiteral("fnc_USB_") + rest},
            QString::fromLatin1(prefix),
            zoom,
            yDis,
            maxNumber};
}

// One row of the text table: the procedure named, "Timeout " before it or
// not, the string-table text of the detail, and " Nr.: <status>" after it.
struct Row {
    // Family, link and failure together are the key of a row; no two rows share all three.
    F family;
    L link;
    B failure;
    // The name as it goes into the log. It is kept per row because it can differ from the kind's
    // own procedure and readers: the pod's rows, for instance, name channel procedures.
    const char* procedure;
    // Not derivable from the failure: a USB sample time-out has it set for the pod but not for the
    // other families.
    bool timeoutWord;
    // The number handed to fncText for the detail.
    int text;
    // Set in USB rows only, as the status logged is the USB driver's.
    bool status;
};

// Ethernet has rows for time-outs only, which rowOf relies on. The first row also serves as the
// fallback for a key without a row, so moving it changes that result.
constexpr Row kRows[] = {
    // Channels 1 and 2 and the sum trace.
    {F::Channel, L::Serial, B::HeaderTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Channel, L::Serial, B::HeaderReadError, "fnc_ReadChannelData", false, 903, false},
    {F::Channel, L::Serial, B::SampleTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Channel, L::Serial, B::SampleReadError, "fnc_ReadChannelData", false, 903, false},
    {F::Channel, L::Serial, B::TerminatorTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Channel, L::Serial, B::TerminatorReadError, "fnc_ReadChannelData", false, 904, false},
    {F::Channel, L::Usb, B::HeaderTimeout, "fnc_USB_ReadChannelData", true, 904, false},
    {F::Channel, L::Usb, B::HeaderReadError, "fnc_USB_ReadChannelData", false, 903, true},
    {F::Channel, L::Usb, B::SampleTimeout, "fnc_USB_ReadChannelData", false, 904, false},
    {F::Channel, L::Usb, B::SampleReadError, "fnc_USB_ReadChannelData", false, 903, true},
    {F::Channel, L::Usb, B::TerminatorTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Channel, L::Usb, B::TerminatorReadError, "fnc_ReadChannelData", false, 904, true},
    {F::Channel, L::Ethernet, B::HeaderTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Channel, L::Ethernet, B::SampleTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Channel, L::Ethernet, B::TerminatorTimeout, "fnc_ReadChannelData", true, 904, false},
    // Reference traces.
    {F::Reference, L::Serial, B::HeaderTimeout, "fnc_ReadRefData", true, 904, false},
    {F::Reference, L::Serial, B::HeaderReadError, "fnc_ReadRefData", false, 903, false},
    {F::Reference, L::Serial, B::SampleTimeout, "fnc_ReadRefData", true, 904, false},
    {F::Reference, L::Serial, B::SampleReadError, "fnc_ReadRefData", false, 903, false},
    {F::Reference, L::Serial, B::TerminatorTimeout, "fnc_ReadRefData", true, 904, false},
    {F::Reference, L::Serial, B::TerminatorReadError, "fnc_ReadRefData", false, 903, false},
    {F::Reference, L::Usb, B::HeaderTimeout, "fnc_USB_ReadRefData", true, 904, false},
    {F::Reference, L::Usb, B::HeaderReadError, "fnc_USB_ReadRefData", false, 903, true},
    {F::Reference, L::Usb, B::SampleTimeout, "fnc_USB_ReadRefData", false, 904, false},
    {F::Reference, L::Usb, B::SampleReadError, "fnc_USB_ReadRefData", false, 903, true},
    {F::Reference, L::Usb, B::TerminatorTimeout, "fnc_ReadRefData", true, 904, false},
    {F::Reference, L::Usb, B::TerminatorReadError, "fnc_ReadRefData", false, 904, true},
    {F::Reference, L::Ethernet, B::HeaderTimeout, "fnc_ETH_ReadRefData", true, 904, false},
    {F::Reference, L::Ethernet, B::SampleTimeout, "fnc_ETH_ReadRefData", false, 904, false},
    {F::Reference, L::Ethernet, B::TerminatorTimeout, "fnc_ETH_ReadRefData", true, 904, false},
    // Math traces.
    {F::Math, L::Serial, B::HeaderTimeout, "fnc_ReadmathData", true, 904, false},
    {F::Math, L::Serial, B::HeaderReadError, "fnc_ReadMathData", false, 903, false},
    {F::Math, L::Serial, B::SampleTimeout, "fnc_ReadMathData", true, 904, false},
    {F::Math, L::Serial, B::SampleReadError, "fnc_ReadMathData", false, 903, false},
    {F::Math, L::Serial, B::TerminatorTimeout, "fnc_ReadMathData", true, 904, false},
    {F::Math, L::Serial, B::TerminatorReadError, "fnc_ReadMathData", false, 904, false},
    {F::Math, L::Usb, B::HeaderTimeout, "fnc_USB_ReadMathData", true, 904, false},
    {F::Math, L::Usb, B::HeaderReadError, "fnc_USB_ReadMathData", false, 903, true},
    {F::Math, L::Usb, B::SampleTimeout, "fnc_USB_ReadMathData", false, 904, false},
    {F::Math, L::Usb, B::SampleReadError, "fnc_USB_ReadMathData", false, 903, true},
    {F::Math, L::Usb, B::TerminatorTimeout, "fnc_ReadMathData", true, 904, false},
    {F::Math, L::Usb, B::TerminatorReadError, "fnc_ReadMathData", false, 904, true},
    {F::Math, L::Ethernet, B::HeaderTimeout, "fnc_ETH_ReadmathData", true, 904, false},
    {F::Math, L::Ethernet, B::SampleTimeout, "fnc_ETH_ReadMathData", true, 904, false},
    {F::Math, L::Ethernet, B::TerminatorTimeout, "fnc_ETH_ReadMathData", true, 904, false},
    // The logic pod.
    {F::Pod, L::Serial, B::HeaderTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Pod, L::Serial, B::HeaderReadError, "fnc_ReadChannelData", false, 903, false},
    {F::Pod, L::Serial, B::SampleTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Pod, L::Serial, B::SampleReadError, "fnc_ReadChannelData", false, 903, false},
    {F::Pod, L::Serial, B::TerminatorTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Pod, L::Serial, B::TerminatorReadError, "fnc_ReadChannelData", false, 904, false},
    {F::Pod, L::Usb, B::HeaderTimeout, "fnc_USB_ReadChannelData", true, 904, false},
    {F::Pod, L::Usb, B::HeaderReadError, "fnc_USB_ReadChannelData", false, 903, true},
    {F::Pod, L::Usb, B::SampleTimeout, "fnc_USB_ReadChannelData", true, 904, false},
    {F::Pod, L::Usb, B::SampleReadError, "fnc_USB_ReadChannelData", false, 903, true},
    {F::Pod, L::Usb, B::TerminatorTimeout, "fnc_ReadChannelData", true, 904, false},
    {F::Pod, L::Usb, B::TerminatorReadError, "fnc_ReadChannelData", false, 904, false},
    {F::Pod, L::Ethernet, B::HeaderTimeout, "fnc_ETH_ReadChannelData", true, 904, false},
    {F::Pod, L::Ethernet, B::SampleTimeout, "fnc_ETH_ReadChannelData", true, 904, false},
    {F::Pod, L::Ethernet, B::TerminatorTimeout, "fnc_ETH_ReadChannelData", true, 904, false},
    // The screen picture (no terminator: its failures are the header's and the payload's).
    {F::Screen, L::Serial, B::HeaderTimeout, "fnc_ReadBMP", true, 904, false},
    {F::Screen, L::Serial, B::HeaderReadError, "fnc_ReadBMP", false, 903, false},
    {F::Screen, L::Serial, B::SampleTimeout, "fnc_ReadBMP", true, 904, false},
    {F::Screen, L::Serial, B::SampleReadError, "fnc_ReadBMP", false, 903, false},
    {F::Screen, L::Usb, B::HeaderTimeout, "fnc_USB_ReadBMP", true, 904, false},
    {F::Screen, L::Usb, B::HeaderReadError, "fnc_USB_ReadBMP", false, 903, true},
    {F::Screen, L::Usb, B::SampleTimeout, "fnc_USB_ReadBMP", false, 904, false},
    {F::Screen, L::Usb, B::SampleReadError, "fnc_USB_ReadBMP", false, 903, true},
    {F::Screen, L::Ethernet, B::HeaderTimeout, "fnc_ReadBMP", true, 904, false},
    {F::Screen, L::Ethernet, B::SampleTimeout, "fnc_ReadBMP", true, 904, false},
};

// Finds the row of a key by linear search. The reference stays valid, since the table is static.
const Row& rowOf(F f, L l, B b) {
    // A socket reports no read errors of its own: one that fails is a time-out.
    if (l == L::Ethernet) {
        // Without this mapping an Ethernet read error would match no row and end in the fallback.
        // Only the local copy changes; the caller's failure value stays as it was.
        if (b == B::HeaderReadError) b = B::HeaderTimeout;
        if (b == B::SampleReadError) b = B::SampleTimeout;
        if (b == B::TerminatorReadError) b = B::TerminatorTimeout;
    }
    for (const Row& r : kRows)
        if (r.family == f && r.link == l && r.failure == b) return r;
    // Reached when the key has no row, as with a terminator failure of the screen picture: the
    // text is then that of a channel's serial header time-out.
    return kRows[0];
}

}  // namespace

// The table is built on the first call and kept, so callers may hold the reference.
const TraceKind& traceKind(TraceFamily family) {
    // The entries must stand in the order of the TraceFamily enumerators, because the family's
    // value is the index. A new family needs its entry here and a larger array size.
    static const std::array<TraceKind, 5> kinds = {
        kind(F::Channel, "fnc_ReadChannelData", "CH", true, true, 200),
        kind(F::Reference, "fnc_ReadRefData", "RE", false, true, 9),
        kind(F::Math, "fnc_ReadMathData", "MA", false, true, 5),
        kind(F::Pod, "fnc_ReadPOD1Data", "POD1", true, false, 0),
        kind(F::Screen, "fnc_ReadBMP", "", false, false, 0),
    };
    return kinds[static_cast<std::size_t>(family)];
}

// Builds both texts without logging them; the caller appends the file name to the first. A serial
// time-out in a reference's samples at place 3 gives "Timeout Error in procedure fnc_ReadRefData
// of Modul " with the model's tag, and text 904 followed by "( Com:3 :  )".
BlockLogText blockLogText(TraceFamily family, LinkKind link, BlockFailure failure, const ModelDescription& model,
                          int place, int driverStatus) {
    // An Ethernet read error already comes back as its time-out row here, so the wording below
    // follows the row rather than the failure passed in.
    const Row& r = rowOf(family, link, failure);
    // Some windows' channel readers log their USB sample time-out as a time-out.
    const bool timeout = r.timeoutWord || (family == F::Channel && link == L::Usb &&
                                           failure == B::SampleTimeout && model.link.usbSampleTimeoutSaysTimeout);
    BlockLogText t;
    t.first = (timeout ? QStringLiteral("Timeout Error in procedure ") : QStringLiteral("Error in procedure ")) +
              QString::fromLatin1(r.procedure) + QStringLiteral(" of Modul ") + model.tag;
    // A USB header read error with driver status 7 ends in " Nr.: 7"; in other rows the status
    // passed in is ignored.
    if (r.status) t.first += QStringLiteral(" Nr.: ") + QString::number(driverStatus);
    t.detail = fncText(r.text);
    // The place counts for serial and USB only. An Ethernet trace keeps the bare detail text,
    // whatever place the caller passes.
    if (link == L::Serial) t.detail += QStringLiteral("( Com:") + QString::number(place) + QStringLiteral(" :  )");
    if (link == L::Usb) t.detail += QStringLiteral("( USB-ID:") + QString::number(place) + QStringLiteral(" :  )");
    // The screen picture's Ethernet detail keeps the tail of the others' detail without its address.
    if (link == L::Ethernet && family == F::Screen) t.detail += QStringLiteral(" :  )");
    return t;
}

}  // namespace trevio
