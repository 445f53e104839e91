// trevio-sim: serves one simulated oscilloscope on a pseudo-terminal, for
// trying the program without an instrument. Runs until SIGINT or SIGTERM.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <pthread.h>

#include "PtyFrontend.h"
#include "SimBlockFaults.h"
#include "SimEngine.h"
#include "SimModels.h"
#include "SimSettings.h"
#include "SimTraces.h"
#include "TcpFrontend.h"
#include "UdpFrontend.h"

#include <memory>

using namespace trevio::sim;

namespace {

using QOption = QCommandLineOption;

// Joins the tag names of the whole model table. Both the --help text and the message for an
// unknown --model call it, so a model added to the table appears in both without a change here.
QString modelList() {
    QStringList names;
    for (const auto& m : allModels()) {
        names << QString::fromLatin1(m.tagName);
    }
    return names.join(QStringLiteral(", "));
}

// Writes to stderr, so that stdout carries just the lines with the terminal, link and ports that a
// script may read. The temporary stream flushes when the statement ends, so the text is out before
// the function returns. The result is main's exit status for a refused argument or a frontend that
// does not start, which lets callers write "return fail(...)".
int fail(const QString& text) {
    QTextStream(stderr) << "trevio-sim: " << text << '\n';
    return 2;
}

}  // namespace

// Sets up in a fixed order: signals, options, the engine with its faults and settings, then the
// frontends, so that the first client already meets the instrument as configured. After that the
// main thread does nothing but wait for a stop signal. Ends with 0 after such a signal and with 2
// through fail(). Every exit from here on is a return, never exit(), because the destructors of
// the locals do the cleaning up.
int main(int argc, char** argv) {
    // Block the stop signals before any thread starts, so that only the
    // sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the mask of the thread that creates it, so blocking here covers the
    // frontends' threads as well. Unblocked, SIGINT or SIGTERM would end the process by its
    // default action, with no destructor run and the link left behind. A signal that comes during
    // the set-up stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trevio-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated oscilloscope for Trevio. Serves one instrument on a pseudo-terminal and\n"
        "prints the terminal's device path; open that device as the serial port, or give\n"
        "--link <program folder>/COM3 so that the program's COM port 3 reaches it.\n"
        "A link that leads to a terminal in use (another simulator's) is refused.\n"
        "Runs until interrupted (Ctrl+C, SIGTERM); on exit the link is removed while it\n"
        "still leads to this simulator's terminal.\n\n"
        "Example: trevio-sim --model QVFosca --link ~/trevio/COM3\n"
        "Models: ") + modelList() + QStringLiteral("\n\n") + blockFaultsHelp());
    parser.addHelpOption();
    // The last argument is the default value, so parser.value(model) yields a name even when the
    // option is not given, and the lookup below needs no case of its own for that.
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Model to simulate (default QVDarvo)."),
                                   QStringLiteral("NAME"), QStringLiteral("QVDarvo"));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("Create a symbolic link PATH to the pseudo-terminal."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption wrongModel(QStringLiteral("wrong-model"),
                                        QStringLiteral("Identify as a model that no window accepts."));
    const QCommandLineOption oldFirmware(QStringLiteral("old-firmware"),
                                         QStringLiteral("Report firmware one below the model's minimum."));
    const QCommandLineOption truncate(QStringLiteral("truncate"),
                                      QStringLiteral("Replies stop half-way, without line end."));
    const QCommandLineOption pause(QStringLiteral("pause"),
                                   QStringLiteral("Replies pause MS milliseconds half-way."), QStringLiteral("MS"));
    const QCommandLineOption late(QStringLiteral("late"),
                                  QStringLiteral("Replies come whole after MS milliseconds, not one byte before."),
                                  QStringLiteral("MS"));
    const QCommandLineOption garbage(QStringLiteral("garbage"), QStringLiteral("Replies are garbage bytes."));
    const QCommandLineOption silence(QStringLiteral("silence"), QStringLiteral("Queries get no reply."));
    const QCommandLineOption flood(QStringLiteral("flood"),
                                   QStringLiteral("Replies are N bytes without line end."), QStringLiteral("N"));
    const QCommandLineOption gone(QStringLiteral("gone"),
                                  QStringLiteral("The instrument goes away at the first line it receives (with "
                                                 "--fault-for: the first matching command or query): the link is "
                                                 "cut, as if the simulator were killed."));
    const QCommandLineOption faultFor(
        QStringLiteral("fault-for"),
        QStringLiteral("Apply the reply fault only to queries matching PATTERN (e.g. \":ACQ:STAT?\")."),
        QStringLiteral("PATTERN"));
    const QCommandLineOption faultCount(QStringLiteral("fault-count"),
                                        QStringLiteral("Apply the reply fault to the first N such replies only."),
                                        QStringLiteral("N"));
    const QCommandLineOption replyDelay(QStringLiteral("reply-delay"),
                                        QStringLiteral("Wait MS milliseconds before every reply."),
                                        QStringLiteral("MS"));
    const QCommandLineOption stopPolls(
        QStringLiteral("stop-polls"),
        QStringLiteral("After a stop, answer \"STOP\" N times before \"COMP\" (-1: never complete)."),
        QStringLiteral("N"));
    // Network frontends, loopback only.
    const QCommandLineOption tcp(QStringLiteral("tcp"),
                                 QStringLiteral("Also serve the instrument over TCP on PORT (its command port)."),
                                 QStringLiteral("PORT"));
    const QCommandLineOption udp(QStringLiteral("udp"),
                                 QStringLiteral("Also answer the discovery \"*IDN?;\" on the --tcp port (50000 without "
                                                "--tcp), sent to --address or to 127.255.255.255."));
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Loopback address of the network frontends (default 127.0.0.1)."),
                                     QStringLiteral("127.0.0.x"), QStringLiteral("127.0.0.1"));
    // Traces and their blocks.
    const QOption recordLength(QStringLiteral("record-length"),
                               QStringLiteral("Samples per trace (default %1).").arg(SimTraces::kDefaultRecordLength),
                               QStringLiteral("N"));
    const QOption xy(QStringLiteral("xy"),
                     QStringLiteral("Start in the X/Y display (\":DISP:FORM XY\") with both channels shown: "
                                    "channel 2 is then a sine ahead of channel 1, an ellipse against it."));
    const QOption pod(QStringLiteral("pod"),
                      QStringLiteral("Give the QVArlen_2 design (QVArlen_2, QVCendo_2, QVElsin_2) the logic pod POD1."));
    const QOption blockCut(QStringLiteral("block-cut"), QStringLiteral("Block replies stop after K bytes (cut=K)."),
                           QStringLiteral("K"));
    const QOption blockHeader(
        QStringLiteral("block-header"),
        QStringLiteral("Block headers lie: more[:N], fewer[:N], huge, zero, stray-lf or hash (header=KIND)."),
        QStringLiteral("KIND"));
    const QOption blockPause(QStringLiteral("block-pause"),
                             QStringLiteral("Block replies pause MS milliseconds before byte K (pause=K:MS)."),
                             QStringLiteral("K:MS"));
    const QOption blockTerminator(QStringLiteral("block-terminator"),
                                  QStringLiteral("Block replies end in lfcr, cr, lf, crlf or junk (terminator=KIND)."),
                                  QStringLiteral("KIND"));
    const QOption blockFor(QStringLiteral("block-for"),
                           QStringLiteral("The block faults hit only this trace source, or HCOP (for=SOURCE)."),
                           QStringLiteral("SOURCE"));
    const QOption blockCount(QStringLiteral("block-count"),
                             QStringLiteral("The block faults hit only the first N such blocks (count=N)."),
                             QStringLiteral("N"));
    const QOption blockFault(QStringLiteral("block-fault"),
                             QStringLiteral("Block faults as a text of the items below, comma-separated."),
                             QStringLiteral("SPEC"));
    // The parser knows an option only once it is in this list: one that is declared above but left
    // out here would be refused as unknown on the command line. The objects themselves are used
    // again below as keys for isSet() and value().
    parser.addOptions({model, link, wrongModel, oldFirmware, truncate, pause, late, garbage, silence, flood, gone, faultFor,
                       faultCount, replyDelay, stopPolls, tcp, udp, address, recordLength, xy, pod, blockCut, blockHeader,
                       blockPause, blockTerminator, blockFor, blockCount, blockFault});
    // Does not return for --help or for an option the parser does not know: it prints its text and
    // ends the process itself. Nothing has been started by then, so nothing needs cleaning up.
    parser.process(app);

    // Unlike TrevioD2xx_AddDevice, which takes a QVDarvo for an unknown model, the program refuses
    // the name, so a typing error does not quietly simulate another instrument.
    const ModelProfile* profile = findModel(parser.value(model).toLatin1());
    if (!profile) {
        return fail(QStringLiteral("unknown model \"%1\"; models: %2").arg(parser.value(model), modelList()));
    }
    // Converts the whole value as a decimal number: "250" gives 250, while "250ms" or an empty
    // value gives false. On failure toInt has still stored 0 in *out, overwriting any default
    // there, so callers must go by the result; each of them leaves main when it is false. Ranges
    // are left to the callers.
    auto intValue = [&](const QCommandLineOption& o, int* out) {
        bool ok = false;
        *out = parser.value(o).toInt(&ok);
        return ok;
    };

    // The one instrument that all frontends share. It must be declared before them: locals are
    // destroyed in reverse order, so the engine is still there while the frontends shut down.
    SimEngine engine(profile->tag);
    SimFaults f;
    f.wrongModel = parser.isSet(wrongModel);
    f.oldFirmware = parser.isSet(oldFirmware);
    // Counts the reply faults asked for, because f.reply holds just one and a later option
    // overwrites an earlier one. With "--pause 100 --late 300", f ends up as Late with 300 ms and
    // the count is 2, which is refused below.
    int replyFaults = 0;
    if (parser.isSet(truncate)) {
        f.reply = ReplyFault::Truncate;
        ++replyFaults;
    }
    if (parser.isSet(pause)) {
        f.reply = ReplyFault::Pause;
        if (!intValue(pause, &f.pauseMs) || f.pauseMs < 0) {
            return fail(QStringLiteral("--pause needs milliseconds"));
        }
        ++replyFaults;
    }
    if (parser.isSet(late)) {
        f.reply = ReplyFault::Late;
        // Late and Pause share pauseMs; f.reply tells which meaning it has. That works because the
        // two options cannot be given together.
        if (!intValue(late, &f.pauseMs) || f.pauseMs < 0) {
            return fail(QStringLiteral("--late needs milliseconds"));
        }
        ++replyFaults;
    }
    if (parser.isSet(garbage)) {
        f.reply = ReplyFault::Garbage;
        ++replyFaults;
    }
    if (parser.isSet(silence)) {
        f.reply = ReplyFault::Silence;
        ++replyFaults;
    }
    if (parser.isSet(flood)) {
        f.reply = ReplyFault::Flood;
        if (!intValue(flood, &f.floodBytes) || f.floodBytes < 0) {
            return fail(QStringLiteral("--flood needs a byte count"));
        }
        ++replyFaults;
    }
    if (parser.isSet(gone)) {
        f.reply = ReplyFault::Gone;
        ++replyFaults;
    }
    if (replyFaults > 1) {
        return fail(
            QStringLiteral("give at most one of --truncate, --pause, --late, --garbage, --silence, --flood, --gone"));
    }
    // Without --fault-for the pattern is empty. The pattern and the count merely narrow the fault
    // chosen above; neither selects one.
    f.replyFaultFor = parser.value(faultFor).toLatin1();
    if (parser.isSet(faultCount) && !intValue(faultCount, &f.replyFaultCount)) {
        return fail(QStringLiteral("--fault-count needs a number"));
    }
    // Handed over once f is complete, so the checks above can leave main without having changed
    // the engine.
    engine.setFaults(f);
    if (parser.isSet(replyDelay)) {
        int ms = 0;
        if (!intValue(replyDelay, &ms) || ms < 0) {
            return fail(QStringLiteral("--reply-delay needs milliseconds"));
        }
        engine.setReplyDelayMs(ms);
    }
    if (parser.isSet(stopPolls)) {
        int n = 0;
        // The lower limit is -1 and not 0, because -1 is the value for an acquisition that never
        // completes.
        if (!intValue(stopPolls, &n) || n < -1) {
            return fail(QStringLiteral("--stop-polls needs a number (-1 or more)"));
        }
        engine.setStopPollsBeforeComplete(n);
    }

    if (parser.isSet(recordLength)) {
        int n = 0;
        // The upper limit comes from SimTraces, and the message is built from the same constant,
        // so the two stay in step when it changes.
        if (!intValue(recordLength, &n) || n < 1 || n > SimTraces::kMaxRecordLength) {
            return fail(QStringLiteral("--record-length needs a number 1..%1").arg(SimTraces::kMaxRecordLength));
        }
        engine.traces().setRecordLength(n);
    }
    if (parser.isSet(pod)) {
        setPodOnArlenDesign(engine, true);
    }
    if (parser.isSet(xy)) {
        startInXyDisplay(engine);
    }
    // The single block options are shorthand for items of the --block-fault text. They are
    // appended to it, so one parser checks them all: "--block-fault header=huge --block-for CH2
    // --block-cut 100" becomes "header=huge,cut=100,for=CH2". The items follow the order of this
    // table, not that of the command line. Without --block-fault the text starts with a comma, as
    // in ",cut=100", so parseBlockFaults has to accept an empty first item.
    QByteArray blockSpec = parser.value(blockFault).toLatin1();
    // Each key must be spelled as parseBlockFaults expects it. A new shorthand option needs its
    // row here as well as its place in addOptions.
    const std::pair<const QOption*, const char*> blockItems[] = {
        {&blockCut, "cut"}, {&blockHeader, "header"}, {&blockPause, "pause"},
        {&blockTerminator, "terminator"}, {&blockFor, "for"}, {&blockCount, "count"}};
    for (const auto& [option, key] : blockItems) {
        if (parser.isSet(*option)) {
            blockSpec += QByteArray(",") + key + '=' + parser.value(*option).toLatin1();
        }
    }
    SimBlockFaults blockFaults;
    QString blockError;
    if (!parseBlockFaults(blockSpec, &blockFaults, &blockError)) {
        return fail(blockError);
    }
    engine.setBlockFaults(blockFaults);

    PtyFrontend pty(engine);
    // Must come before createLink, since the link leads to the terminal that is opened here.
    if (!pty.start()) {
        return fail(pty.errorString());
    }
    // A link that another simulator's terminal holds is refused before a
    // word goes to the output: this simulator then serves nothing.
    if (parser.isSet(link) && !pty.createLink(parser.value(link))) {
        return fail(pty.errorString());
    }
    QTextStream out(stdout);
    out << QString::fromLatin1(profile->tagName) << " on " << pty.slavePath() << '\n';
    if (parser.isSet(link)) {
        out << "link " << parser.value(link) << " -> " << pty.slavePath() << '\n';
    }
    // Pointers, because each server is built only on request but must live until main returns,
    // beyond the block that creates it.
    std::unique_ptr<TcpFrontend> tcpServer;
    std::unique_ptr<UdpFrontend> udpResponder;
    int netPort = 50000;
    // Without --tcp the conversion is skipped and netPort keeps 50000, the port the discovery
    // responder then uses.
    if (parser.isSet(tcp) && (!intValue(tcp, &netPort) || netPort < 0 || netPort > 65535)) {
        return fail(QStringLiteral("--tcp needs a port 0..65535 (0: any free one)"));
    }
    // Checked whether or not --tcp or --udp is given, so a bad address is reported even when no
    // network frontend would use it.
    if (!isLoopbackAddress(parser.value(address))) {
        return fail(QStringLiteral("--address must be a loopback address 127.x.y.z"));
    }
    if (parser.isSet(tcp)) {
        tcpServer = std::make_unique<TcpFrontend>(engine, parser.value(address), netPort);
        if (!tcpServer->start()) {
            return fail(tcpServer->errorString());
        }
        // Prints the port the server reports, not netPort: for "--tcp 0" the number is known only
        // after start().
        out << "tcp " << tcpServer->address() << ':' << tcpServer->port() << '\n';
    }
    if (parser.isSet(udp)) {
        udpResponder = std::make_unique<UdpFrontend>(engine, parser.value(address), netPort);
        if (!udpResponder->start()) {
            return fail(udpResponder->errorString());
        }
        out << "udp " << udpResponder->address() << ':' << udpResponder->port() << '\n';
    }
    // Needed before the wait: the lines may still sit in the buffer, and a script that reads the
    // terminal's path from a pipe would otherwise see nothing until the simulator stops.
    out.flush();

    int sig = 0;
    // Blocks the main thread until SIGINT or SIGTERM arrives. No Qt event loop runs here, so a
    // frontend cannot rely on events or queued calls being delivered in the main thread; it has to
    // do its work in a thread of its own.
    sigwait(&stopSignals, &sig);
    return 0;  // the frontend stops its thread and removes the link
}
