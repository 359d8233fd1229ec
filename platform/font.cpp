#include "platform/font_qt.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <string_view>

namespace vemi::platform {

namespace {

struct family_mapping
{
    std::u16string_view face;
    const char* family;
};

// The families of the original desktop system that dialogs, preferences and
// drawing code name, and the installed families (Debian's DejaVu and IPA
// fonts) that stand in for them.
constexpr std::array mapped_families{
    family_mapping{u"MS Shell Dlg", "DejaVu Sans"},
    family_mapping{u"MS Shell Dlg 2", "DejaVu Sans"},
    family_mapping{u"MS Sans Serif", "DejaVu Sans"},
    family_mapping{u"Microsoft Sans Serif", "DejaVu Sans"},
    family_mapping{u"Segoe UI", "DejaVu Sans"},
    family_mapping{u"Tahoma", "DejaVu Sans"},
    family_mapping{u"Arial", "DejaVu Sans"},
    family_mapping{u"Verdana", "DejaVu Sans"},
    family_mapping{u"Calibri", "DejaVu Sans"},
    family_mapping{u"System", "DejaVu Sans"},
    family_mapping{u"Courier New", "DejaVu Sans Mono"},
    family_mapping{u"Courier", "DejaVu Sans Mono"},
    family_mapping{u"Consolas", "DejaVu Sans Mono"},
    family_mapping{u"Lucida Console", "DejaVu Sans Mono"},
    family_mapping{u"Times New Roman", "DejaVu Serif"},
    family_mapping{u"Georgia", "DejaVu Serif"},
    family_mapping{u"MS Gothic", "IPAGothic"},
    family_mapping{u"MS UI Gothic", "IPAPGothic"},
    family_mapping{u"MS PGothic", "IPAPGothic"},
    family_mapping{u"Meiryo", "IPAPGothic"},
    family_mapping{u"Meiryo UI", "IPAPGothic"},
    family_mapping{u"Yu Gothic", "IPAPGothic"},
};

constexpr int default_pixel_height = 13;

} // namespace

font default_gui_font()
{
    return font{L"MS Shell Dlg", -11, 400, false, false};
}

std::wstring installed_family(const std::wstring& face)
{
    return qt::family_for(QString::fromStdWString(face)).toStdWString();
}

namespace qt {

namespace {

QString resolve_family(const QString& face)
{
    if (QFontDatabase::hasFamily(face))
        return face;
    for (const family_mapping& m : mapped_families) {
        const QString known = QString::fromUtf16(m.face.data(), qsizetype(m.face.size()));
        if (known.compare(face, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(m.family);
    }
    return face;
}

} // namespace

QString family_for(const QString& face)
{
    if (face.isEmpty())
        return QStringLiteral("DejaVu Sans");
    // Asking the font database goes to fontconfig every time; the answer
    // for a face is kept (painters realise a font for every row they draw).
    static std::mutex lock;
    static std::map<QString, QString> known;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = known.find(face); it != known.end())
            return it->second;
    }
    const QString family = resolve_family(face);
    std::lock_guard<std::mutex> hold(lock);
    known.emplace(face, family);
    return family;
}

bool family_installed(const QString& face)
{
    if (face.isEmpty())
        return false;
    // Like the family, the answer is kept: the font database asks fontconfig
    // to resolve aliases every time, and texts ask before every draw.
    static std::mutex lock;
    static std::map<QString, bool> known;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = known.find(face); it != known.end())
            return it->second;
    }
    const bool installed = QFontDatabase::hasFamily(family_for(face));
    std::lock_guard<std::mutex> hold(lock);
    known.emplace(face, installed);
    return installed;
}

QFont to_qfont(const font& f)
{
    QFont q(family_for(QString::fromStdWString(f.face)));
    q.setWeight(QFont::Weight(f.weight <= 0 ? 400 : std::clamp(f.weight, 1, 1000)));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    if (f.height < 0) {
        q.setPixelSize(-f.height);
    } else if (f.height > 0) {
        // A cell height: find the em height whose ascent + descent is closest.
        q.setPixelSize(f.height);
        const int cell = QFontMetrics(q).height();
        if (cell > 0 && cell != f.height)
            q.setPixelSize(std::max(1, int(std::lround(double(f.height) * f.height / cell))));
    } else {
        q.setPixelSize(default_pixel_height);
    }
    return q;
}

} // namespace qt
} // namespace vemi::platform
