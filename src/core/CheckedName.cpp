#include "core/CheckedName.h"

#include <QCryptographicHash>

namespace trevio {

namespace {

constexpr int kNumberDigits = 8;
constexpr int kCheckDigits = 16;

QByteArray check(const CheckedNameKind& kind, QByteArrayView key, QByteArrayView number) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kind.purpose);
    hash.addData(key);
    hash.addData(QByteArrayView("\n"));
    hash.addData(number);
    return hash.result().first(kCheckDigits / 2).toHex();
}

}  // namespace

qsizetype checkedNameSize(const CheckedNameKind& kind) { return kind.prefix.size() + kNumberDigits + kCheckDigits; }

QByteArray checkedName(const CheckedNameKind& kind, QByteArrayView key, uint32_t number) {
    const QByteArray digits = QByteArray::number(number, 16).rightJustified(kNumberDigits, '0');
    return kind.prefix.toByteArray() + digits + check(kind, key, digits);
}

bool isCheckedName(const CheckedNameKind& kind, QByteArrayView key, QByteArrayView name) {
    if (name.size() != checkedNameSize(kind) || !name.startsWith(kind.prefix)) return false;
    const QByteArrayView digits = name.sliced(kind.prefix.size(), kNumberDigits);
    for (char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return name.sliced(kind.prefix.size() + kNumberDigits) == check(kind, key, digits);
}

}  // namespace trevio
