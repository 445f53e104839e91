// Names that prove they are the program's own: a fixed beginning, a random
// number and a check of that number with what the name stands for. Only the
// program makes names whose check fits, so an entry of such a name is one the
// program made and none a user made, whatever name the user gave it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace trevio {

// What a kind of checked name starts with and what its check is made of:
// the purpose's text, then the key the name belongs to (the target's name of
// a new file, the user of a temporary folder).
struct CheckedNameKind {
    QByteArrayView prefix;
    QByteArrayView purpose;
};

// The length of every name of the kind: the prefix, 8 hex digits of the
// number and 16 of the check.
qsizetype checkedNameSize(const CheckedNameKind& kind);

// The name of number for key.
QByteArray checkedName(const CheckedNameKind& kind, QByteArrayView key, uint32_t number);

// True when name is a name of the kind that the program made for key.
bool isCheckedName(const CheckedNameKind& kind, QByteArrayView key, QByteArrayView name);

}  // namespace trevio
