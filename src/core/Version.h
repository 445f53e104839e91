// Program and window versions, and the file-format versions of the
// measurement files, as the program shows them (captions, about box) and as
// every Error.log entry records them.
#pragma once

#include <QString>
#include <array>

namespace trevio {

// Title of the program's own message boxes.
inline constexpr char kProgramTitle[] = "Trevio";
// Program version (workspace caption, about box, error log).
inline constexpr char kProgramVersion[] = "V1.08";
// Version of the FFT window.
inline constexpr char kFftVersion[] = "V1.00";

// A measurement-file window: its name in the log, its version and the
// format version of the measurement files it writes.
struct FileWindowVersion {
    const char* name;
    const char* version;
    int fileFormat;
};

inline constexpr std::array<FileWindowVersion, 4> kFileWindowVersions{{
    {"QVDarvo", "V1.04", 3},
    {"QVBorla", "V1.04", 3},
    {"QVDarvo_2", "V1.05", 4},
    {"QVFosca", "V1.05", 4},
}};

// The version block that ends line 1 of every Error.log entry:
// "  Trevio: V1.08  QVDarvo/dB: V1.04/3 ... FFT: V1.00".
inline QString versionBlock() {
    QString out = QStringLiteral("  Trevio: ") + QLatin1String(kProgramVersion);
    for (const FileWindowVersion& w : kFileWindowVersions) {
        out += QStringLiteral("  ") + QLatin1String(w.name) + QStringLiteral("/dB: ") +
               QLatin1String(w.version) + QLatin1Char('/') + QString::number(w.fileFormat);
    }
    out += QStringLiteral("  FFT: ") + QLatin1String(kFftVersion);
    return out;
}

}  // namespace trevio
