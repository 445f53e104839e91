#include "link/EthSettings.h"

#include <array>

namespace trevio {

namespace {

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
    const QString& v = discoveryAddressSetting();
    return v.isEmpty() ? QStringLiteral("255.255.255.255") : v;
}

void setEthDiscoveryAddress(const QString& address) { discoveryAddressSetting() = address.trimmed(); }

QString ethServiceWord() {
    const QString& v = serviceWordSetting();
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
