#include "link/EthSettings.h"

#include <QFileInfo>
#include <QSettings>

#include <array>

#include "core/ProgramFolder.h"

namespace trevio {

namespace {

struct EthSettingValues {
    QString discoveryAddress;
    QString serviceWord;
};

// The user's values come from the optional file "Trevio-network.ini" in the
// program's writable folder (keys Discovery/Address and Service/Word).
EthSettingValues fileSettings() {
    EthSettingValues v;
    const QString path = writableFile(QStringLiteral("Trevio-network.ini"));
    if (QFileInfo::exists(path)) {
        QSettings file(path, QSettings::IniFormat);
        v.discoveryAddress = file.value(QStringLiteral("Discovery/Address")).toString().trimmed();
        v.serviceWord = file.value(QStringLiteral("Service/Word")).toString();
    }
    return v;
}

// A value set by the program replaces the file's.
QString& discoveryAddressSetting() {
    static QString value;
    return value;
}

QString& serviceWordSetting() {
    static QString value;
    return value;
}

// The default service word, kept encoded (each byte XOR 0x5A) so that it does
// not stand in the program file as plain text. This hides it from a casual
// look only; it is no protection against a determined reader.
QString defaultServiceWord() {
    static constexpr std::array<unsigned char, 3> kEncoded = {0x11, 0x0F, 0x02};
    QString word;
    for (unsigned char c : kEncoded) word.append(QChar(char16_t(c ^ 0x5A)));
    return word;
}

}  // namespace

QString ethDiscoveryAddress() {
    // The file is read at every search, so that a changed address counts at once.
    QString v = discoveryAddressSetting();
    if (v.isEmpty()) v = fileSettings().discoveryAddress;
    return v.isEmpty() ? QStringLiteral("255.255.255.255") : v;
}

void setEthDiscoveryAddress(const QString& address) { discoveryAddressSetting() = address.trimmed(); }

QString ethServiceWord() {
    // Read from the file each time it is needed, like the address: a
    // changed word counts from the next search on.
    QString v = serviceWordSetting();
    if (v.isEmpty()) v = fileSettings().serviceWord;
    return v.isEmpty() ? defaultServiceWord() : v;
}

void setEthServiceWord(const QString& word) { serviceWordSetting() = word; }

QString maskServiceWord(const QString& text) {
    QString out = text;
    const QString word = ethServiceWord();
    if (!word.isEmpty()) out.replace(word, QStringLiteral("***"));
    return out;
}

}  // namespace trevio
