#include "platform/web/web_view.h"

#include "platform/application.h"
#include "platform/host_widget.h"
#include "platform/window_registry.h"

#include <QEventLoop>
#include <QImage>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace vemi::platform {

namespace {

constexpr int answer_wait_ms = 5000;

// Requests of a page: local files and inline data only.
class local_only_interceptor final : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("data") && scheme != QLatin1String("about") &&
            scheme != QLatin1String("blob"))
            info.block(true);
    }
};

// A page that navigates only to local files and opens no windows.
class guarded_page final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return url.isLocalFile() || url.toString() == QLatin1String("about:blank");
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

// What a nested wait and the engine's answer share: the answer may come
// after the wait gave up.
struct wait_state
{
    QEventLoop loop;
    bool answered = false;
};

// Runs a nested loop until `state` is answered or the time is up; no
// posted message, window timer or input is delivered meanwhile.
bool wait_for_answer(const std::shared_ptr<wait_state>& state)
{
    if (state->answered)
        return true;
    message_hold hold;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &state->loop, &QEventLoop::quit);
    limit.start(answer_wait_ms);
    state->loop.exec(QEventLoop::ExcludeUserInputEvents);
    return state->answered;
}

void answer(const std::weak_ptr<wait_state>& weak)
{
    if (const auto state = weak.lock()) {
        state->answered = true;
        state->loop.quit();
    }
}

} // namespace

struct web_view::impl
{
    QPointer<QWebEngineView> view;
    guarded_page* page = nullptr;
    local_only_interceptor interceptor;
    std::function<void(bool)> on_load_finished;
    std::shared_ptr<wait_state> load_wait;
    bool last_load_ok = false;
};

web_view::web_view(window_handle parent) : m_impl(std::make_unique<impl>())
{
    // The engine's report of its set-up is not for the user.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QWidget* parent_widget = parent ? find_host(parent) : nullptr;
    m_impl->view = new QWebEngineView(parent_widget);
    m_impl->page = new guarded_page(m_impl->view);
    m_impl->page->setUrlRequestInterceptor(&m_impl->interceptor);
    QWebEngineSettings* settings = m_impl->page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    m_impl->view->setPage(m_impl->page);
    impl* state = m_impl.get();
    QObject::connect(m_impl->page, &QWebEnginePage::loadFinished, m_impl->view, [state](bool ok) {
        state->last_load_ok = ok;
        if (state->load_wait)
            answer(state->load_wait);
        if (state->on_load_finished)
            state->on_load_finished(ok);
    });
}

web_view::~web_view()
{
    if (m_impl->view) {
        m_impl->page->setUrlRequestInterceptor(nullptr);
        delete m_impl->view.data();
    }
}

void web_view::set_geometry(int x, int y, int width, int height)
{
    if (m_impl->view)
        m_impl->view->setGeometry(x, y, width, height);
}

void web_view::show(bool visible)
{
    if (m_impl->view)
        m_impl->view->setVisible(visible);
}

void web_view::set_load_finished_handler(std::function<void(bool)> handler)
{
    m_impl->on_load_finished = std::move(handler);
}

bool web_view::load_file(const std::wstring& path)
{
    if (!m_impl->view)
        return false;
    const QUrl url = path == L"about:blank" ? QUrl(QStringLiteral("about:blank"))
                                            : QUrl::fromLocalFile(QString::fromStdWString(path));
    auto state = std::make_shared<wait_state>();
    m_impl->load_wait = state;
    m_impl->page->load(url);
    const bool answered = wait_for_answer(state);
    m_impl->load_wait.reset();
    return answered && m_impl->last_load_ok;
}

bool web_view::load_blank()
{
    return load_file(L"about:blank");
}

bool web_view::run_script(const std::wstring& script, world where, std::wstring& json)
{
    if (!m_impl->view)
        return false;
    auto state = std::make_shared<wait_state>();
    auto value = std::make_shared<QVariant>();
    const std::weak_ptr<wait_state> weak = state;
    const quint32 world_id = where == world::helpers ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld;
    m_impl->page->runJavaScript(QString::fromStdWString(script), world_id, [weak, value](const QVariant& result) {
        *value = result;
        answer(weak);
    });
    if (!wait_for_answer(state) || value->typeId() != QMetaType::QString)
        return false;
    json = value->toString().toStdWString();
    return true;
}

bool web_view::grab(const std::wstring& png_path)
{
    if (!m_impl->view)
        return false;
    const QImage picture = m_impl->view->grab().toImage();
    return !picture.isNull() && picture.save(QString::fromStdWString(png_path), "PNG");
}

bool web_view::print_pdf(const std::wstring& pdf_path)
{
    if (!m_impl->view)
        return false;
    auto state = std::make_shared<wait_state>();
    auto ok = std::make_shared<bool>(false);
    const std::weak_ptr<wait_state> weak = state;
    const QMetaObject::Connection done = QObject::connect(
        m_impl->page, &QWebEnginePage::pdfPrintingFinished, m_impl->view, [weak, ok](const QString&, bool success) {
            *ok = success;
            answer(weak);
        });
    m_impl->page->printToPdf(QString::fromStdWString(pdf_path));
    const bool answered = wait_for_answer(state);
    QObject::disconnect(done);
    return answered && *ok;
}

std::wstring web_view::file_url(const std::wstring& path)
{
    return QUrl::fromLocalFile(QString::fromStdWString(path)).toString(QUrl::FullyEncoded).toStdWString();
}

std::wstring web_view::path_of_url(const std::wstring& url)
{
    const QUrl parsed(QString::fromStdWString(url), QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.isLocalFile())
        return url;
    return parsed.toLocalFile().toStdWString();
}

} // namespace vemi::platform
