// The log texts of the block readers, per trace kind, transport and
// failure, against the texts as the instrument windows write them.
#include <gtest/gtest.h>

#include "core/Global.h"
#include "readout/TraceKinds.h"
#include "support/TestEnv.h"

namespace trevio::test {
namespace {

using F = TraceFamily;
using L = LinkKind;
using B = BlockFailure;

// One expected log text: the first four fields are the arguments that select it, the last two the
// strings that must come back. Both strings are compared whole, so letter case, double spaces and
// the space before a colon all count.
struct TextCase {
    F family;
    L link;
    B failure;
    // The model does more than supply the name at the end of the first line. For a channel over
    // USB whose samples time out, QVDarvo expects "Error in procedure" where QVBorla expects
    // "Timeout Error in procedure".
    ModelId model;
    // Holds the driver status as well where the text carries one: the USB row for a channel's
    // header read error ends in "Nr.: 4", while the pod's terminator read error over USB has no
    // number.
    const char* first;
    // Names the port or USB index on the serial and USB rows, as in "Com:3" and "USB-ID:3"; the
    // Ethernet rows carry no address.
    const char* detail;
};

// The wording follows no single rule that could be computed, so each text is written out. The
// procedure name can change with the failure alone: a math trace over serial expects
// "fnc_ReadmathData" for a header timeout but "fnc_ReadMathData" for a sample timeout. A
// combination without a row, such as the pod over serial, is not checked here.
const TextCase kTexts[] = {
    // Channels.
    {F::Channel, L::Serial, B::HeaderTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_ReadChannelData of Modul QVDarvo",
     "No valid data received( Com:3 :  )"},
    {F::Channel, L::Serial, B::TerminatorReadError, ModelId::QVDarvo, "Error in procedure fnc_ReadChannelData of Modul QVDarvo",
     "No valid data received( Com:3 :  )"},
    {F::Channel, L::Serial, B::SampleReadError, ModelId::QVFosca, "Error in procedure fnc_ReadChannelData of Modul QVFosca",
     "Can't send data( Com:3 :  )"},
    {F::Channel, L::Usb, B::HeaderReadError, ModelId::QVDarvo, "Error in procedure fnc_USB_ReadChannelData of Modul QVDarvo Nr.: 4",
     "Can't send data( USB-ID:3 :  )"},
    {F::Channel, L::Usb, B::SampleTimeout, ModelId::QVDarvo, "Error in procedure fnc_USB_ReadChannelData of Modul QVDarvo",
     "No valid data received( USB-ID:3 :  )"},
    {F::Channel, L::Usb, B::SampleTimeout, ModelId::QVBorla, "Timeout Error in procedure fnc_USB_ReadChannelData of Modul QVBorla",
     "No valid data received( USB-ID:3 :  )"},
    {F::Channel, L::Usb, B::TerminatorTimeout, ModelId::QVArlen_2, "Timeout Error in procedure fnc_ReadChannelData of Modul QVArlen_2",
     "No valid data received( USB-ID:3 :  )"},
    {F::Channel, L::Usb, B::TerminatorReadError, ModelId::QVDarvo, "Error in procedure fnc_ReadChannelData of Modul QVDarvo Nr.: 4",
     "No valid data received( USB-ID:3 :  )"},
    {F::Channel, L::Ethernet, B::SampleTimeout, ModelId::QVDarvo_2, "Timeout Error in procedure fnc_ReadChannelData of Modul QVDarvo_2",
     "No valid data received"},
    // References.
    {F::Reference, L::Serial, B::TerminatorReadError, ModelId::QVDarvo, "Error in procedure fnc_ReadRefData of Modul QVDarvo",
     "Can't send data( Com:3 :  )"},
    {F::Reference, L::Usb, B::SampleTimeout, ModelId::QVDarvo, "Error in procedure fnc_USB_ReadRefData of Modul QVDarvo",
     "No valid data received( USB-ID:3 :  )"},
    {F::Reference, L::Usb, B::TerminatorTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_ReadRefData of Modul QVDarvo",
     "No valid data received( USB-ID:3 :  )"},
    {F::Reference, L::Ethernet, B::HeaderTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_ETH_ReadRefData of Modul QVDarvo",
     "No valid data received"},
    {F::Reference, L::Ethernet, B::SampleTimeout, ModelId::QVDarvo, "Error in procedure fnc_ETH_ReadRefData of Modul QVDarvo",
     "No valid data received"},
    // Math traces.
    {F::Math, L::Serial, B::HeaderTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_ReadmathData of Modul QVDarvo",
     "No valid data received( Com:3 :  )"},
    {F::Math, L::Serial, B::SampleTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_ReadMathData of Modul QVDarvo",
     "No valid data received( Com:3 :  )"},
    {F::Math, L::Serial, B::TerminatorReadError, ModelId::QVDarvo, "Error in procedure fnc_ReadMathData of Modul QVDarvo",
     "No valid data received( Com:3 :  )"},
    {F::Math, L::Ethernet, B::HeaderTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_ETH_ReadmathData of Modul QVDarvo",
     "No valid data received"},
    {F::Math, L::Ethernet, B::TerminatorTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_ETH_ReadMathData of Modul QVDarvo",
     "No valid data received"},
    // The logic pod.
    {F::Pod, L::Usb, B::SampleTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_USB_ReadChannelData of Modul QVDarvo",
     "No valid data received( USB-ID:3 :  )"},
    {F::Pod, L::Usb, B::TerminatorReadError, ModelId::QVDarvo, "Error in procedure fnc_ReadChannelData of Modul QVDarvo",
     "No valid data received( USB-ID:3 :  )"},
    {F::Pod, L::Ethernet, B::HeaderTimeout, ModelId::QVFosca, "Timeout Error in procedure fnc_ETH_ReadChannelData of Modul QVFosca",
     "No valid data received"},
    // The screen picture.
    {F::Screen, L::Serial, B::SampleTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_ReadBMP of Modul QVDarvo",
     "No valid data received( Com:3 :  )"},
    {F::Screen, L::Usb, B::SampleTimeout, ModelId::QVDarvo, "Error in procedure fnc_USB_ReadBMP of Modul QVDarvo",
     "No valid data received( USB-ID:3 :  )"},
    {F::Screen, L::Usb, B::SampleReadError, ModelId::QVDarvo, "Error in procedure fnc_USB_ReadBMP of Modul QVDarvo Nr.: 4",
     "Can't send data( USB-ID:3 :  )"},
    {F::Screen, L::Ethernet, B::HeaderTimeout, ModelId::QVDarvo, "Timeout Error in procedure fnc_ReadBMP of Modul QVDarvo",
     "No valid data received :  )"},
};

// Adds nothing to the base fixture: the texts are looked up directly, so no window or simulated
// instrument is set up here.
class BlockTexts : public TrevioTest {};

TEST_F(BlockTexts, EveryKindTransportAndFailureHasItsText) {
    // The language is global state that the lookup depends on, so it is set before the first call;
    // the details in the table are the English ones.
    g().iLanguageOffset = 2000;
    for (const TextCase& k : kTexts) {
        // Port 3 and status 4 differ on purpose: if the two were swapped, "Com:3" would read
        // "Com:4" and "Nr.: 4" would read "Nr.: 3".
        const BlockLogText t = blockLogText(k.family, k.link, k.failure, model(k.model), 3, 4);
        // A mismatch does not stop the loop, so one run reports every row that differs.
        EXPECT_EQ(t.first, QString::fromLatin1(k.first));
        // The expected first line is printed to identify the row, but it is not unique: a serial
        // channel and a USB pod share one for a terminator read error, and only their details tell
        // them apart.
        EXPECT_EQ(t.detail, QString::fromLatin1(k.detail)) << k.first;
    }
    // German details.
    g().iLanguageOffset = 1000;
    // Only the detail is compared, with port 2 giving "Com:2". The literal is built as UTF-16
    // because of the "ü", which a Latin-1 conversion of UTF-8 source bytes would turn into two
    // characters; the table's strings are plain ASCII.
    EXPECT_EQ(blockLogText(F::Channel, L::Serial, B::HeaderTimeout, model(ModelId::QVDarvo), 2, 0).detail,
              QStringLiteral("Keine gültigen Daten empfangen( Com:2 :  )"));
}

}  // namespace
}  // namespace trevio::test
