// The two settings of the Ethernet transport: the address the discovery
// query goes to, and the instrument's service-mode word that the synthetic
// serial number query sends. Both keep their defaults here and nowhere else;
// tests and the simulator set loopback values.
#pragma once

#include <QString>

namespace trevio {

// Where the discovery's "*IDN?;" datagram goes: the address the program
// set, else the one in "Trevio-network.ini" as it reads now, else the
// limited broadcast address 255.255.255.255.
QString ethDiscoveryAddress();
// Sets the discovery address; an empty text restores the default.
void setEthDiscoveryAddress(const QString& address);

// The service-mode word sent after ":SERV:MODE ": the word the program set,
// else the one in "Trevio-network.ini" as it reads now, else the built-in
// one. It is never written to
// Error.log, the debug log or a message box: texts that may carry it go
// through maskServiceWord first.
QString ethServiceWord();
// Sets the service word; an empty text restores the default.
void setEthServiceWord(const QString& word);

// The text with every occurrence of the service word replaced by "***".
QString maskServiceWord(const QString& text);

}  // namespace trevio
