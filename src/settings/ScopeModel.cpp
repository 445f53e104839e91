/*
 * Holds one fixed row of data per instrument model and looks rows up by enum value or by tag. The
 * two digit-string functions belong together: firmwareDigits brings a text into the form that
 * compareDigitStrings relies on.
 */
#include "settings/ScopeModel.h"

#include <array>

#include "strings/StringTable.h"

namespace trevio {

namespace {

// The rows must stand in the order of the ScopeModel enumerators, because scopeModelInfo uses the
// enum value as the index. The table is built on the first call and lives until the program ends,
// so references to its rows stay valid.
const std::array<ScopeModelInfo, 8>& infos() {
    static const std::array<ScopeModelInfo, 8> table = {{
        {ScopeModel::QVDarvo, QStringLiteral("QVDarvo"), 10010, QStringLiteral("510802007"),
         QStringLiteral("frmQVDarvo"), false, QStringLiteral("frmQVDarvo"), QStringLiteral("frmQVDarvo"), false},
        {ScopeModel::QVDarvo_2, QStringLiteral("QVDarvo_2"), 10012, QStringLiteral("530302010"),
         QStringLiteral("frmQVDarvo_2"), true, QStringLiteral("frmQVDarvo-2"), QStringLiteral("frmQVDarvo_2"), false},
        {ScopeModel::QVBorla, QStringLiteral("QVBorla"), 10011, QStringLiteral("510802007"),
         QStringLiteral("frmQVGaldo"), false, QStringLiteral("frmQVBorla"), QStringLiteral("frmQVBorla"), false},
        {ScopeModel::QVBorla_2, QStringLiteral("QVBorla_2"), 10018, QStringLiteral("530302010"),
         QStringLiteral("frmQVBorla_2"), true, QStringLiteral("frmQVDarvo-2"), QStringLiteral("frmQVBorla_2"), false},
        {ScopeModel::QVFosca, QStringLiteral("QVFosca"), 10017, QStringLiteral("530302010"),
         QStringLiteral("frmQVFosca"), true, QStringLiteral("frmQVFosca"), QStringLiteral("frmQVFosca"), true},
        {ScopeModel::QVArlen_2, QStringLiteral("QVArlen_2"), 10021, QStringLiteral("550102014"),
         QStringLiteral("frmQVArlen_2"), true, QStringLiteral("frmQVCendo-2"), QStringLiteral("frmQVArlen_2"), false},
        {ScopeModel::QVCendo_2, QStringLiteral("QVCendo_2"), 10019, QStringLiteral("550102014"),
         QStringLiteral("frmQVCendo_2"), true, QStringLiteral("frmQVCendo-2"), QStringLiteral("frmQVCendo_2"), false},
        {ScopeModel::QVElsin_2, QStringLiteral("QVElsin_2"), 10020, QStringLiteral("550102014"),
         QStringLiteral("frmQVElsin_2"), true, QStringLiteral("frmQVElsin-2"), QStringLiteral("frmQVElsin_2"), false},
    }};
    return table;
}

}  // namespace

const ScopeModelInfo& scopeModelInfo(ScopeModel model) {
    return infos()[static_cast<std::size_t>(model)];
}

std::optional<ScopeModel> scopeModelFromTag(const QString& modelTag) {
    for (const ScopeModelInfo& i : infos()) {
        // Only the argument is trimmed, so the tags in the table must carry no outer blanks.
        if (i.modelTag.compare(modelTag.trimmed(), Qt::CaseInsensitive) == 0) return i.model;
    }
    return std::nullopt;
}

QString modelIdText(ScopeModel model) {
    return LoadResString(scopeModelInfo(model).modelIdText);
}

QString firmwareDigits(const QString& text) {
    QString digits;
    for (QChar c : text) {
        // Only ASCII digits count; separators simply drop out, so "05.30-302.010" becomes
        // "0530302010" and, after the zeros are cut, "530302010".
        if (c >= u'0' && c <= u'9') digits.append(c);
    }
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits.at(first) == u'0') ++first;
    digits = digits.mid(first);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

int compareDigitStrings(const QString& a, const QString& b) {
    // Without leading zeros the longer string is the larger number. At equal length character
    // order is numeric order: "530302010" against "510802007" is decided by 3 and 1 in the second
    // place. Unstripped input would break the length test.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace trevio
