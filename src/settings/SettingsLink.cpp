/*
 * Forwards each link call to the wrapped Connection and hands its result back unchanged; the
 * one-action marker stays in the base class, so Connection is never told of it.
 */
#include "settings/SettingsLink.h"

#include "link/Connection.h"

namespace trevio {

bool ConnectionLink::fnc_Communication_open() { return c_.fnc_Communication_open(); }
bool ConnectionLink::fnc_Communication_close() { return c_.fnc_Communication_close(); }
QString ConnectionLink::fnc_Sendcmd(const QString& stext) { return c_.fnc_Sendcmd(stext); }
bool ConnectionLink::fnc_SendTxt(const QString& stext) { return c_.fnc_SendTxt(stext); }
bool ConnectionLink::lastQueryFailed() const { return c_.lastQueryFailed(); }
bool ConnectionLink::boLinkOpen() const { return c_.boLinkOpen; }

}  // namespace trevio
