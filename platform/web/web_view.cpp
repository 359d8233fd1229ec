#include "platform/web/web_view.h"

#include "platform/application.h"
#include "platform/drag_drop.h"
#include "platform/gui_dispatcher.h"
#include "platform/host_widget.h"
#include "platform/printing.h"
#include "platform/window_registry.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemi::platform {

namespace web_view_parts {

constexpr int answer_wait_ms = 5000;
// A page that left a script unanswered: each later script's wait, and all
// of them together (see web_view::impl::late_answers).
constexpr int late_answer_wait_ms = 500;
constexpr int late_answer_budget_ms = 5000;
constexpr int engine_wake_ms = 2;
constexpr int printer_wait_ms = 120000;
// A load under way that has not ended after this long, with a navigation
// waiting behind it, is given up (an engine that never tells the end).
constexpr int stuck_load_ms = 10000;

// True when the local file is a regular file (links followed), which is all
// a page may read.  A FIFO, a device or a socket would hold its reader (the
// page's load, and with it the program's end) until something writes to it:
// the kind is checked before the file is opened, and the open that confirms
// it does not wait (a FIFO put in its place meanwhile opens at once).
bool is_regular_web_file(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat found{};
    if (name.isEmpty() || ::stat(name.constData(), &found) != 0 || !S_ISREG(found.st_mode))
        return false;
    const int file = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat opened{};
    const bool regular = ::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(file);
    return regular;
}

// True when a page may read the local file: it lies in the allowed folders
// and is a regular file.
bool may_read_web_file(const web_view& owner, const QString& path)
{
    return owner.is_allowed(path.toStdWString()) && is_regular_web_file(path);
}

// Requests of a page: inline data, and the local files of the allowed
// folders that a page shows (pictures, style sheets, scripts, frames); a
// script reads no file at all (XMLHttpRequest, fetch, workers).  The engine
// asks on the GUI thread, where the folders are set.
class local_only_interceptor final : public QWebEngineUrlRequestInterceptor
{
public:
    explicit local_only_interceptor(const web_view& owner) : m_owner(owner) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("about") || scheme == QLatin1String("blob"))
            return;
        if (scheme == QLatin1String("file") && url.isLocalFile() && url.host().isEmpty() && !is_read(info) &&
            may_read_web_file(m_owner, url.toLocalFile()))
            return;
        info.block(true);
    }

private:
    // A request whose answer a script gets to read.
    static bool is_read(const QWebEngineUrlRequestInfo& info)
    {
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeXhr:
        case QWebEngineUrlRequestInfo::ResourceTypePing:
        case QWebEngineUrlRequestInfo::ResourceTypePrefetch:
        case QWebEngineUrlRequestInfo::ResourceTypeCspReport:
        case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        case QWebEngineUrlRequestInfo::ResourceTypeWorker:
        case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
        case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
            return true;
        default:
            return false;
        }
    }

    const web_view& m_owner;
};

// The path with "." and ".." resolved and links followed as far as they
// exist, for the comparison of folders.
std::filesystem::path resolved_web_path(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    return error ? std::filesystem::path(path).lexically_normal() : resolved;
}

// True when `path` is `folder` or lies under it, compared name by name.
bool lies_in_web_folder(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f) {
        if (f->empty() && std::next(f) == folder.end())
            break; // a trailing separator
        if (p == path.end() || *p != *f)
            return false;
        ++p;
    }
    return true;
}

// A page that navigates only to "about:blank" and to local files in the
// allowed folders, and opens no windows.
class guarded_page final : public QWebEnginePage
{
public:
    guarded_page(QObject* parent, const web_view& owner) : QWebEnginePage(parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (url.toString() == QLatin1String("about:blank"))
            return true;
        return url.isLocalFile() && m_owner.is_allowed(url.toLocalFile().toStdWString());
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    const web_view& m_owner;
};

// The local files a drag carries; empty when it carries none.
std::vector<std::wstring> dragged_local_files(const QMimeData* mime)
{
    std::vector<std::wstring> files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdWString());
    return files;
}

// Takes the drags of local files from the view and its engine widgets
// (watched as they come) before the engine sees them.
class file_drag_filter final : public QObject
{
public:
    explicit file_drag_filter(QWidget* view) : QObject(view), m_view(view) { watch(view); }
    web_view::file_drop_target* target = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                watch(child);
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return take_drag(watched, static_cast<QDropEvent*>(event));
        case QEvent::DragLeave:
            if (!m_files.empty()) {
                m_files.clear();
                if (target)
                    target->drag_leave();
                event->accept();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    void watch(QWidget* w)
    {
        w->installEventFilter(this);
        for (QObject* child : w->children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                watch(widget);
    }

    bool take_drag(QObject* watched, QDropEvent* event)
    {
        std::vector<std::wstring> files = dragged_local_files(event->mimeData());
        if (files.empty())
            return false; // not ours: the engine handles it
        auto* widget = qobject_cast<QWidget*>(watched);
        const QPoint at = widget ? widget->mapTo(m_view, event->position().toPoint()) : event->position().toPoint();
        const point p{at.x(), at.y()};
        std::uint32_t effect = drag_drop::effect::none;
        if (event->type() == QEvent::Drop) {
            m_files.clear();
            const bool dropped = target && target->drop(files, p);
            effect = dropped ? drag_drop::effect::copy : drag_drop::effect::none;
        } else {
            const bool entering = event->type() == QEvent::DragEnter;
            if (target)
                effect = entering ? target->drag_enter(files, p) : target->drag_over(files, p);
            m_files = std::move(files);
        }
        if (event->type() == QEvent::DragEnter) {
            // Entering is always taken, so that the moves come here too.
            event->setDropAction(effect != drag_drop::effect::none ? Qt::CopyAction : Qt::IgnoreAction);
            event->accept();
            return true;
        }
        if (effect != drag_drop::effect::none) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
        }
        return true;
    }

    QWidget* m_view;
    std::vector<std::wstring> m_files;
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
bool wait_for_answer(const std::shared_ptr<wait_state>& state, int limit_ms = answer_wait_ms)
{
    if (state->answered)
        return true;
    message_hold hold;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &state->loop, &QEventLoop::quit);
    limit.start(limit_ms);
    // Inside the handler of a posted event the toolkit leaves the events
    // posted meanwhile (the engine's own work among them) for later: they
    // are sent here every few milliseconds, or the answer would never come.
    QTimer wake;
    QObject::connect(&wake, &QTimer::timeout, &state->loop, [] { QCoreApplication::sendPostedEvents(); });
    wake.start(engine_wake_ms);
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

} // namespace web_view_parts

using web_view_parts::guarded_page;
using web_view_parts::file_drag_filter;
using web_view_parts::local_only_interceptor;
using web_view_parts::wait_state;
using web_view_parts::resolved_web_path;
using web_view_parts::lies_in_web_folder;
using web_view_parts::printer_wait_ms;

struct web_view::impl
{
    // A new navigation to the URL: handed to the engine at once when no
    // load is under way, else queued behind that load; its number.
    // `folders`, when given, become the allowed folders as the navigation
    // is handed to the engine (the page loading until then keeps its own).
    std::uint64_t start_navigation(const QUrl& url,
                                   std::optional<std::vector<std::filesystem::path>> folders = std::nullopt);
    // The engine began a load: one the page started itself when none of
    // ours is under way.
    void load_started();
    // The load under way ended: its end is told, then the newest queued
    // navigation starts.
    void finish_load(bool ok);
    // Hands the newest queued navigation to the engine; those queued before
    // it were overtaken and are told they did not finish.
    void start_queued();
    // The navigation ended: its waiting load call returns and the handler
    // runs.
    void tell_end(bool ok, std::uint64_t navigation);

    QPointer<QWebEngineView> view;
    bool closing = false;
    guarded_page* page = nullptr;
    file_drag_filter* drags = nullptr;
    std::vector<std::filesystem::path> allowed_folders;
    std::function<void(point)> on_context_menu;
    std::unique_ptr<local_only_interceptor> interceptor;
    std::function<void(bool, std::uint64_t)> on_load_finished;
    std::shared_ptr<wait_state> load_wait;
    std::uint64_t load_wait_navigation = 0;
    bool last_load_ok = false;
    // Navigations go to the engine one at a time.  A navigation asked while
    // a load is under way would be folded by the engine into that load (its
    // own start and end never told, or the page loaded twice): it waits in
    // `queued` (by number and URL, oldest first) until the load under way
    // ended, and so do the folders its page may read: a page still loading
    // never reads the next page's files.  So each load end belongs to
    // exactly one navigation: the one under way (`loading_navigation` while
    // `loading`), or, for a load the page started itself, the last
    // navigation handed to the engine.
    std::uint64_t navigations_asked = 0;
    std::uint64_t navigation_begun = 0;
    bool loading = false;
    std::uint64_t loading_navigation = 0;
    struct queued_navigation
    {
        std::uint64_t number = 0;
        QUrl url;
        std::optional<std::vector<std::filesystem::path>> folders;
    };
    std::deque<queued_navigation> queued;
    // Runs while a navigation is queued behind a load: a load that never
    // ends strands no navigation.
    QTimer* stuck_limit = nullptr;
    // After a script got no answer in time (a page whose own script never
    // ends, or an engine slowed down), later scripts wait at most
    // late_answer_wait_ms each and late_answer_budget_ms in all, then fail at
    // once: the exchanges with a page that never answers are bounded.  Any
    // answer that comes, or another page's load, ends that state.
    struct late_answers
    {
        bool waiting = false;
        int budget_ms = 0;
    };
    std::shared_ptr<late_answers> late = std::make_shared<late_answers>();
};

web_view::web_view(window_handle parent) : m_impl(std::make_unique<impl>())
{
    // The engine's report of its set-up is not for the user.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QWidget* parent_widget = parent ? find_host(parent) : nullptr;
    m_impl->view = new QWebEngineView(parent_widget);
    m_impl->page = new guarded_page(m_impl->view, *this);
    m_impl->interceptor = std::make_unique<local_only_interceptor>(*this);
    m_impl->page->setUrlRequestInterceptor(m_impl->interceptor.get());
    QWebEngineSettings* settings = m_impl->page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Local pages load their pictures and style sheets from local files;
    // which files, and that scripts read none, the interceptor decides.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    m_impl->view->setPage(m_impl->page);
    // Tab, Enter and Escape belong to the page (its fields), not to the
    // dialog around the view.
    m_impl->view->setProperty(keeps_dialog_keys_property, true);
    m_impl->drags = new file_drag_filter(m_impl->view);
    // The engine's own menu never shows; a right click goes to the handler.
    m_impl->view->setContextMenuPolicy(Qt::CustomContextMenu);
    impl* state = m_impl.get();
    QObject::connect(m_impl->view, &QWidget::customContextMenuRequested, m_impl->view, [state](const QPoint& at) {
        // The engine asks from inside its own work: the handler, which may
        // call scripts and open a menu, runs once that has returned.
        QMetaObject::invokeMethod(
            state->view,
            [state, at] {
                if (state->on_context_menu && !state->closing)
                    state->on_context_menu(point{at.x(), at.y()});
            },
            Qt::QueuedConnection);
    });
    QObject::connect(m_impl->page, &QWebEnginePage::loadingChanged, m_impl->view,
                     [state](const QWebEngineLoadingInfo& info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                             state->load_started();
                     });
    QObject::connect(m_impl->page, &QWebEnginePage::loadFinished, m_impl->view, [state](bool ok) {
        state->finish_load(ok);
    });
    m_impl->stuck_limit = new QTimer(m_impl->view);
    m_impl->stuck_limit->setSingleShot(true);
    QObject::connect(m_impl->stuck_limit, &QTimer::timeout, m_impl->view, [state] {
        // The engine never told the end: the load under way is given up as
        // not finished and the queued navigation goes (should the end come
        // after all, it is taken for the new navigation's).
        if (state->loading && !state->queued.empty())
            state->finish_load(false);
    });
}

std::uint64_t web_view::impl::start_navigation(const QUrl& url,
                                               std::optional<std::vector<std::filesystem::path>> folders)
{
    const std::uint64_t navigation = ++navigations_asked;
    const bool idle = !loading && queued.empty();
    queued.push_back({navigation, url, std::move(folders)});
    if (idle)
        start_queued();
    else if (!stuck_limit->isActive())
        stuck_limit->start(web_view_parts::stuck_load_ms);
    return navigation;
}

void web_view::impl::load_started()
{
    if (loading)
        return; // ours (or a further load within it)
    loading = true;
    loading_navigation = navigation_begun;
    if (!queued.empty())
        stuck_limit->start(web_view_parts::stuck_load_ms);
}

void web_view::impl::finish_load(bool ok)
{
    const std::uint64_t navigation = loading ? loading_navigation : navigation_begun;
    loading = false;
    stuck_limit->stop();
    tell_end(ok, navigation);
    // The next navigation starts once the engine's notification has
    // returned, after the handler of this end.
    if (!queued.empty())
        QMetaObject::invokeMethod(
            view,
            [this] {
                if (!loading && !closing)
                    start_queued();
            },
            Qt::QueuedConnection);
}

void web_view::impl::start_queued()
{
    if (queued.empty())
        return;
    stuck_limit->stop();
    queued_navigation next = std::move(queued.back());
    queued.pop_back();
    for (const auto& overtaken : queued)
        tell_end(false, overtaken.number);
    queued.clear();
    const std::uint64_t navigation = next.number;
    // The page that loads now gets its folders; the one before had its own
    // until this moment.
    if (next.folders)
        allowed_folders = std::move(*next.folders);
    loading = true;
    loading_navigation = navigation;
    navigation_begun = navigation;
    page->load(next.url);
}

void web_view::impl::tell_end(bool ok, std::uint64_t navigation)
{
    if (load_wait && navigation == load_wait_navigation) {
        last_load_ok = ok;
        answer(load_wait);
    }
    // The handler runs once the engine's notification has returned: the
    // engine answers no script call while it is still notifying.
    QMetaObject::invokeMethod(
        view,
        [this, ok, navigation] {
            if (on_load_finished && !closing)
                on_load_finished(ok, navigation);
        },
        Qt::QueuedConnection);
}

web_view::~web_view()
{
    m_impl->closing = true;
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

void web_view::set_focus()
{
    if (m_impl->view)
        m_impl->view->setFocus(Qt::OtherFocusReason);
}

void web_view::show(bool visible)
{
    if (m_impl->view)
        m_impl->view->setVisible(visible);
}

void web_view::set_load_finished_handler(std::function<void(bool, std::uint64_t)> handler)
{
    m_impl->on_load_finished = std::move(handler);
}

web_view::file_drop_target::~file_drop_target() = default;

void web_view::set_file_drop_target(file_drop_target* target)
{
    if (m_impl->drags)
        m_impl->drags->target = target;
}

void web_view::set_context_menu_handler(std::function<void(point)> handler)
{
    m_impl->on_context_menu = std::move(handler);
}

namespace {

QUrl web_url_of(const std::wstring& path)
{
    return path == L"about:blank" ? QUrl(QStringLiteral("about:blank"))
                                  : QUrl::fromLocalFile(QString::fromStdWString(path));
}

std::vector<std::filesystem::path> resolved_web_folders(const std::vector<std::wstring>& folders)
{
    std::vector<std::filesystem::path> resolved;
    for (const std::wstring& folder : folders)
        if (!folder.empty())
            resolved.push_back(resolved_web_path(folder));
    return resolved;
}

} // namespace

void web_view::set_allowed_folders(std::vector<std::wstring> folders)
{
    m_impl->allowed_folders = resolved_web_folders(folders);
}

bool web_view::is_allowed(const std::wstring& path) const
{
    if (path == L"about:blank")
        return true;
    const std::filesystem::path resolved = resolved_web_path(path);
    return std::any_of(m_impl->allowed_folders.begin(), m_impl->allowed_folders.end(),
                       [&resolved](const auto& folder) { return lies_in_web_folder(resolved, folder); });
}

bool web_view::navigate(const std::wstring& path)
{
    if (!m_impl->view || !is_allowed(path))
        return false;
    m_impl->start_navigation(web_url_of(path));
    return true;
}

bool web_view::navigate(const std::wstring& path, const std::vector<std::wstring>& folders)
{
    if (!m_impl->view)
        return false;
    std::vector<std::filesystem::path> resolved = resolved_web_folders(folders);
    if (path != L"about:blank" &&
        std::none_of(resolved.begin(), resolved.end(), [target = resolved_web_path(path)](const auto& folder) {
            return lies_in_web_folder(target, folder);
        }))
        return false;
    m_impl->start_navigation(web_url_of(path), std::move(resolved));
    return true;
}

std::uint64_t web_view::last_navigation() const
{
    return m_impl->navigations_asked;
}

bool web_view::load_file(const std::wstring& path)
{
    if (!m_impl->view || !is_allowed(path))
        return false;
    *m_impl->late = {};
    const QUrl url = web_url_of(path);
    auto state = std::make_shared<wait_state>();
    m_impl->load_wait = state;
    m_impl->load_wait_navigation = m_impl->start_navigation(url);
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
    impl::late_answers& late = *m_impl->late;
    int limit_ms = web_view_parts::answer_wait_ms;
    if (late.waiting) {
        if (late.budget_ms <= 0)
            return false;
        limit_ms = std::min(web_view_parts::late_answer_wait_ms, late.budget_ms);
        late.budget_ms -= limit_ms;
    }
    auto state = std::make_shared<wait_state>();
    auto value = std::make_shared<QVariant>();
    const std::weak_ptr<wait_state> weak = state;
    const std::weak_ptr<impl::late_answers> late_watch = m_impl->late;
    const quint32 world_id = where == world::helpers ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld;
    m_impl->page->runJavaScript(QString::fromStdWString(script), world_id,
                                [weak, value, late_watch](const QVariant& result) {
                                    if (const auto watched = late_watch.lock())
                                        watched->waiting = false;
                                    *value = result;
                                    answer(weak);
                                });
    if (!wait_for_answer(state, limit_ms)) {
        if (!late.waiting) {
            late.waiting = true;
            late.budget_ms = web_view_parts::late_answer_budget_ms;
        }
        return false;
    }
    if (value->typeId() != QMetaType::QString)
        return false;
    json = value->toString().toStdWString();
    return true;
}

bool web_view::is_answering() const
{
    return !m_impl->late->waiting;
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

namespace {

// The engine's widget under the point of the view (the view itself when
// none), and the point in its coordinates.
QWidget* web_widget_at(QWebEngineView& view, const QPoint& at, QPoint& local)
{
    QWidget* w = view.childAt(at);
    if (!w)
        w = &view;
    local = w->mapFrom(&view, at);
    return w;
}

} // namespace

std::uint32_t web_view::simulate_file_drag(const std::vector<std::wstring>& files, point p, bool drop)
{
    if (!m_impl->view)
        return drag_drop::effect::none;
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::wstring& file : files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdWString(file)));
    mime.setUrls(urls);
    QPoint local;
    QWidget* w = web_widget_at(*m_impl->view, QPoint(p.x, p.y), local);
    const QPointF at(local);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at.toPoint(), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    QDragMoveEvent move(at.toPoint(), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    bool accepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
    if (drop && accepted) {
        QDropEvent dropped(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &dropped);
        accepted = dropped.isAccepted() && dropped.dropAction() != Qt::IgnoreAction;
    } else {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(w, &leave);
    }
    return accepted ? drag_drop::effect::copy : drag_drop::effect::none;
}

void web_view::simulate_right_click(point p)
{
    if (!m_impl->view)
        return;
    QPoint local;
    QWidget* w = web_widget_at(*m_impl->view, QPoint(p.x, p.y), local);
    const QPointF at(local);
    const QPointF global(w->mapToGlobal(local));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

namespace {

// Renders the page into a printer and waits for the end: a PDF file is
// written by the engine itself (its text kept), any other printer gets the
// page drawn into it.
void print_page_into(QWebEngineView& view, QPrinter& printer)
{
    auto state = std::make_shared<wait_state>();
    const std::weak_ptr<wait_state> weak = state;
    QMetaObject::Connection done;
    const QPaintEngine* engine = printer.paintEngine();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty() && engine &&
        engine->type() == QPaintEngine::Pdf) {
        done = QObject::connect(view.page(), &QWebEnginePage::pdfPrintingFinished, &view,
                                [weak](const QString&, bool) { answer(weak); });
        view.page()->printToPdf(printer.outputFileName(), printer.pageLayout());
    } else {
        done = QObject::connect(&view, &QWebEngineView::printFinished, &view, [weak](bool) { answer(weak); });
        view.print(&printer);
    }
    // The printer must outlive the engine's printing into it.
    wait_for_answer(state, printer_wait_ms);
    QObject::disconnect(done);
}

} // namespace

int web_view::print_preview(window_handle owner)
{
    if (!m_impl->view)
        return 2;
    if (const auto responder = printing::get_responder()) {
        const std::wstring path = responder->answer_pdf_path(1, 1);
        if (path.empty())
            return 1;
        return print_pdf(path) ? 0 : 2;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, owner_widget_of(owner));
    QWebEngineView* view = m_impl->view;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, view,
                     [view](QPrinter* target) { print_page_into(*view, *target); });
    return preview.exec() == QDialog::Accepted ? 0 : 1;
}

bool web_view::engine_can_start()
{
    if (::geteuid() != 0)
        return true;
    const char* disabled = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (disabled && *disabled && std::string_view(disabled) != "0")
        return true;
    const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    return flags && std::string_view(flags).find("--no-sandbox") != std::string_view::npos;
}

std::wstring web_view::engine_start_problem()
{
    if (engine_can_start())
        return {};
    return L"Report pages cannot be shown when the program runs as root unless QTWEBENGINE_DISABLE_SANDBOX=1 "
           L"is set: the page engine refuses its sandbox for root.";
}

} // namespace vemi::platform
