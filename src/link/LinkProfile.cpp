/*
 * Builds a window's profile in steps: names derived from the tag, then the table's number and
 * restart flag, then one model's exceptions.
 */
#include "link/LinkProfile.h"

#include <array>

namespace trevio {

LinkProfile linkProfileFor(const QString& modelTag) {
    struct Row {
        const char* tag;
        int modelId;
        bool restart;
    };
    static constexpr std::array<Row, 8> rows = {{
        {"QVDarvo", 10010, true}, {"QVBorla", 10011, true}, {"QVDarvo_2", 10012, true},
        {"QVFosca", 10017, true}, {"QVBorla_2", 10018, true}, {"QVCendo_2", 10019, false},
        {"QVElsin_2", 10020, false}, {"QVArlen_2", 10021, false},
    }};
    LinkProfile p;
    p.modelTag = modelTag;
    p.formName = QStringLiteral("frm") + modelTag;
    p.comCloseForm = p.formName;
    p.comExchangeForm = p.formName;
    p.errorListForm = p.formName;
    // Stays for a tag that no row matches; restartOnClose then keeps its default, true.
    p.modelIdText = 10010;
    for (const Row& r : rows) {
        // The whole tag must match, case included: "QVDarvo_2" gets 10012, not the 10010 of
        // "QVDarvo".
        if (modelTag == QLatin1String(r.tag)) {
            p.modelIdText = r.modelId;
            p.restartOnClose = r.restart;
        }
    }
    // Must follow the general assignments, three of which it overwrites; formName stays
    // "frmQVBorla".
    if (modelTag == QLatin1String("QVBorla")) {
        // This window's copies carry the names of the windows they came from.
        p.comCloseForm = QStringLiteral("frmQVGaldo");
        p.comExchangeForm = QStringLiteral("frmQVGaldo");
        p.errorListForm = QStringLiteral("frmQVDarvo");
        p.plainExchangeHeads = true;
    }
    return p;
}

}  // namespace trevio
