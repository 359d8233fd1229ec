/*
 * Runs the file, folder and colour dialogs as Qt widget dialogs unless a responder is installed;
 * the responder then answers each request and nothing is shown. Bar-separated filter texts are
 * split by parse_filter and rebuilt in Qt's filter form. use_language swaps the application's
 * translators: a Qt base translation, and an own_text_translator that replaces single toolkit
 * texts.
 */
#include "platform/common_dialogs.h"

#include "platform/host_widget.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

namespace vemi::platform::common_dialogs {
namespace {

// One responder for the process, held in a function-local static; set_responder replaces it, and
// an empty pointer brings the dialogs back.
std::shared_ptr<responder>& installed()
{
    static std::shared_ptr<responder> r; // GUI thread
    return r;
}

// The toolkit's filter text: "Name (*.a *.b);;Other (*)".
QString toolkit_filter(std::wstring_view filter)
{
    // Example: "Images|*.png;*.jpg|All|*||" becomes "Images (*.png *.jpg);;All (*)"; the ';'
    // between patterns turns into the space Qt separates them with.
    QStringList parts;
    for (const auto& [name, patterns] : parse_filter(filter)) {
        QString p = QString::fromStdWString(patterns);
        p.replace(QLatin1Char(';'), QLatin1Char(' '));
        parts << QStringLiteral("%1 (%2)").arg(QString::fromStdWString(name), p);
    }
    return parts.join(QStringLiteral(";;"));
}

// Answers the toolkit's requests for the texts that `own_texts` names and
// leaves every other request to the translators installed before it.
class own_text_translator final : public QTranslator
{
public:
    explicit own_text_translator(const own_texts& texts) : m_folder_type(QString::fromStdWString(texts.folder_type)) {}

    // Answers false so the toolkit treats it as a translator with content, although it loads no
    // file.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        // The file system model asks the icon provider for a folder's type.
        const std::string_view c = context ? context : "";
        const std::string_view s = source ? source : "";
        if ((c == "QAbstractFileIconProvider" || c == "QFileIconProvider") && s == "Folder")
            return m_folder_type;
        // An empty answer means no translation here, so the toolkit goes on to the translators
        // installed before this one.
        return {};
    }

private:
    QString m_folder_type;
};

std::wstring to_wide(const QString& s)
{
    return s.toStdWString();
}

} // namespace

responder::~responder() = default;

void set_responder(std::shared_ptr<responder> r)
{
    installed() = std::move(r);
}

std::vector<std::pair<std::wstring, std::wstring>> parse_filter(std::wstring_view filter)
{
    std::vector<std::wstring> fields;
    std::wstring current;
    for (const wchar_t c : filter) {
        if (c == L'|') {
            fields.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        fields.push_back(current);
    std::vector<std::pair<std::wstring, std::wstring>> out;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty() && fields[i + 1].empty())
            break; // the closing "||"
        out.emplace_back(fields[i], fields[i + 1]);
    }
    return out;
}

std::vector<std::wstring> open_files(const request& r)
{
    // The responder's paths are answered unchanged, even several for kind::open_file.
    if (const auto& answer = installed())
        return answer->answer_paths(r);
    QFileDialog dialog(owner_widget_of(r.owner), QString::fromStdWString(r.title),
                       QString::fromStdWString(r.initial_folder), toolkit_filter(r.filter));
    // The non-native dialog is Qt's widget dialog, whose texts come from the translators that
    // use_language installs.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Every kind other than open_files gets single selection.
    dialog.setFileMode(r.what == kind::open_files ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    std::vector<std::wstring> out;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& f : dialog.selectedFiles())
            out.push_back(to_wide(f));
    return out;
}

std::wstring save_file(const request& r)
{
    if (const auto& answer = installed()) {
        const std::vector<std::wstring> paths = answer->answer_paths(r);
        // Only the responder's first path counts; an empty list means cancelled.
        return paths.empty() ? std::wstring() : paths.front();
    }
    QFileDialog dialog(owner_widget_of(r.owner), QString::fromStdWString(r.title),
                       QString::fromStdWString(r.initial_folder), toolkit_filter(r.filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt adds this suffix only when the chosen name has none.
    if (!r.default_extension.empty())
        dialog.setDefaultSuffix(QString::fromStdWString(r.default_extension));
    if (!r.initial_name.empty())
        dialog.selectFile(QString::fromStdWString(r.initial_name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return to_wide(dialog.selectedFiles().front());
}

// Both earlier translators are removed and deleted at every call, so they never pile up; without
// an application object the call stops there. Only "FR" and "JP", in exact case, load a Qt base
// translation; any other code keeps the toolkit's English.
void use_language(std::wstring_view language_code, const own_texts& texts)
{
    // Installed last, so asked first; both replaced at every call.
    static QTranslator* installed_translator = nullptr;
    static QTranslator* installed_own = nullptr;
    for (QTranslator** t : {&installed_own, &installed_translator})
        if (*t) {
            QCoreApplication::removeTranslator(*t);
            delete *t;
            *t = nullptr;
        }
    if (!QCoreApplication::instance())
        return;
    const char* name = language_code == L"FR" ? "qtbase_fr" : language_code == L"JP" ? "qtbase_ja" : nullptr;
    // The unique_ptr deletes the translator when there is no name or the file fails to load; only
    // a loaded one is released into the static.
    if (auto translator = std::make_unique<QTranslator>();
        name && translator->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installed_translator = translator.release();
        QCoreApplication::installTranslator(installed_translator);
    }
    // An empty folder_type installs no own translator, which keeps the toolkit's word.
    if (!texts.folder_type.empty()) {
        installed_own = new own_text_translator(texts);
        QCoreApplication::installTranslator(installed_own);
    }
}

std::wstring choose_folder(const request& r)
{
    if (const auto& answer = installed()) {
        const std::vector<std::wstring> paths = answer->answer_paths(r);
        return paths.empty() ? std::wstring() : paths.front();
    }
    QFileDialog dialog(owner_widget_of(r.owner), QString::fromStdWString(r.title),
                       QString::fromStdWString(r.initial_folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return to_wide(dialog.selectedFiles().front());
}

std::optional<colorref> choose_colour(const request& r)
{
    if (const auto& answer = installed())
        return answer->answer_colour(r);
    // Only red, green and blue pass between colorref and QColor; the dialog's components are
    // 0..255, so the uint8 casts keep them whole.
    const QColor initial(get_r(r.initial_colour), get_g(r.initial_colour), get_b(r.initial_colour));
    QColorDialog dialog(initial, owner_widget_of(r.owner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!r.title.empty())
        dialog.setWindowTitle(QString::fromStdWString(r.title));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QColor c = dialog.selectedColor();
    return rgb(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
}

} // namespace vemi::platform::common_dialogs
