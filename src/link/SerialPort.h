// The program's serial ports: opening and closing COM ports for the
// instrument windows over POSIX termios, the table of open ports
// (g().ComPortTable), the low-level byte I/O that the serial transport uses
// on an open port, and the communication settings report.
//
// COM port n is the device that the program folder's link "COMn" points to,
// else /dev/ttyS<n-1>. Every open, close and use of a port names the owner
// token of the window that asks; a port opened by one window can be neither
// used nor closed by another.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>

#include "link/BlockRest.h"

class QObject;

namespace trevio {

// Owner token of a window: unique per window and stable while it lives.
intptr_t ownerTokenOf(const QObject* window);

// Device file of COM port n (the program folder's link "COMn" when it
// exists, else /dev/ttyS<n-1>).
QString comPortDevicePath(int bPort);

// "COM<n>:".
QString comPortName(int bPort);

// Opens and configures COM port bPort for the window with token lOwner and
// records it in g().ComPortTable. Parity: 0 none, 1 odd, 2 even, 3 mark,
// 4 space; stop bits: 0 one, 1 one and a half (only with 5 data bits, as a
// UART gives it), 2 two. Every failure is logged and shown; false leaves the
// table entry as it was. On success waits the settle time (300 ms) with the
// event loop running before it returns true.
bool fnc_Com_Sio_open(intptr_t lOwner, uint8_t bPort, int32_t lBaud, uint8_t bDataBits, uint8_t bParity,
                      uint8_t bStopBits, bool boXonXoff, bool boCtsRts);

// Closes COM port bPort on behalf of the window with token lOwner. Refused
// (logged, shown, false) when the port is not open or another window owns it.
bool fnc_Com_Sio_close(int bPort, intptr_t lOwner);

// The settle wait after a successful open (300 ms); tests shorten it.
void setSerialSettleMs(long ms);

// The communication settings report: every port with settings and every
// USB device found, with state and user.
QString fncComSettingsText();
// Shows the report in a message box titled "View com settings" (the menu
// item mnuViewComSettings of the workspace calls it).
void mnuViewComSettings_Click();

// ---- byte I/O on an open port (for the serial transport) -------------------
// Bytes read beyond the end of a reply are kept in front of the port's receive
// queue until the next read or purge; opening or closing the port drops them.

enum class PortIo { Ok, Timeout, Error };

// Writes all bytes; waits for the output to drain at most 10 ms per byte plus
// 1000 ms. Error also when the time runs out.
PortIo serialWrite(int bPort, const QByteArray& bytes);
// Appends to `to` what has arrived, waiting at most `wait` for the first byte;
// at most maxBytes are taken. Timeout when nothing came in that time.
PortIo serialRead(int bPort, QByteArray& to, std::chrono::milliseconds wait, qsizetype maxBytes = 4096);
// The same into the caller's buffer: at most maxBytes go to `to`, *got of them.
PortIo serialReadInto(int bPort, char* to, qsizetype maxBytes, std::chrono::milliseconds wait, qsizetype* got);
// Puts bytes back in front of the port's receive queue.
void serialUnread(int bPort, const QByteArray& bytes);
// Discards everything received and not yet read.
bool serialPurgeInput(int bPort);
// What may still come on a port from the instrument of the link that was
// last closed on it: nothing, the late reply to a query that got no byte in
// time, or the rest of a reply or block that ended early (a read that was
// stopped, cut short or left when its window closed), with what is known of
// a block's rest. The next link opened on the port, whichever window opens
// it, lets it go by before it asks anything: what arrived while the port was
// closed is kept for it (an open drops it only where nothing may still come).
// Opening the port keeps it; each close of a link sets it anew.
enum class PortRest { None, LateReply, Rest };
void serialSetPortRest(int bPort, PortRest rest, const BlockRest& block = {});
PortRest serialPortRest(int bPort);
BlockRest serialPortBlockRest(int bPort);
// Why the last failed read, write or purge of the port failed, as the system
// words it ("Input/output error"); a line that hung up counts as an I/O error.
QString serialFailure(int bPort);

}  // namespace trevio
