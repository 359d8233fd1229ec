/*
 * Binds a report page's marked elements to report data through a web view. Each operation builds
 * one script that pastes the shared helper functions into a fresh function, passes the arguments
 * as JSON and reads back JSON.stringify of the result. Only call_on_load runs in the page's own
 * world; every other call goes through call in the helpers' world. fill gathers text, choice and
 * image-source writes from the records and the data document, keeps the last write per element and
 * kind, sends them in one call and then runs the page's load function. read_back walks the same
 * elements into a new document, turning the page's file URLs back into local paths.
 */
#include "reports/ohtlm_helper.h"

#include "core/runtime/file_utils.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "db/xml/xml_pdoc.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "platform/web/web_view.h"
#include "reports/report_files.h"
#include "reports/report_page_values.h"
#include "reports/script_json.h"

#include <algorithm>
#include <unordered_set>

namespace vemi {

namespace {

// The helpers every call brings along: they live in a world of their own,
// out of the page script's reach.  Values are the elements' live ones
// (value, checked, selectedIndex); an element is found by its exact id (ids
// hold "|", so no selectors).
const wchar_t* const helpers_script = LR"JS(
const M = ["OSDBR_", "OSDBP_", "OSDBST_", "OSDBSR_", "OSELT_"];
function tag(e) { return e.tagName.toUpperCase(); }
function type(e) { return (e.getAttribute("type") || "text").toUpperCase(); }
function kind(e) {
  const t = tag(e);
  if (t === "INPUT") { const y = type(e); return y === "CHECKBOX" ? 1 : (y === "RADIO" ? 2 : 0); }
  if (t === "IMG") return 4;
  if (t === "SELECT") return 3;
  return 0;
}
function walk() {
  const r = [];
  const all = document.getElementsByTagName("*");
  for (let i = 0; i < all.length; ++i) {
    const id = all[i].id;
    if (id && M.some(function (m) { return id.indexOf(m) >= 0; })) r.push([id, kind(all[i])]);
  }
  return r;
}
function el(id) { return document.getElementById(id); }
function setText(e, t) {
  const g = tag(e);
  if (g === "INPUT") { if (type(e) === "TEXT") e.value = t; return; }
  if (g === "IMG" || g === "SELECT") return;
  if (g === "TEXTAREA") { e.value = t; return; }
  e.textContent = t;
}
function getText(e) {
  const g = tag(e);
  if (g === "INPUT") return type(e) === "TEXT" ? e.value : null;
  if (g === "IMG" || g === "SELECT") return null;
  if (g === "TEXTAREA") return e.value;
  return e.innerText;
}
function setChoice(e, n) {
  const g = tag(e);
  if (g === "INPUT") { const y = type(e); if (y === "CHECKBOX" || y === "RADIO") e.checked = (n & 0xFFFF) !== 0; }
  else if (g === "SELECT") e.selectedIndex = n;
}
function getChoice(e) {
  const g = tag(e);
  if (g === "INPUT") { const y = type(e); return (y === "CHECKBOX" || y === "RADIO") ? (e.checked ? 1 : 0) : null; }
  if (g === "SELECT") return e.selectedIndex;
  return null;
}
function getSrc(e) { return tag(e) === "IMG" ? (e.getAttribute("src") || "") : null; }
function setSrc(e, s) { if (tag(e) !== "IMG") return false; e.setAttribute("src", s); return true; }
function images() {
  const r = [];
  for (const p of walk()) { if (p[1] !== 4) continue; const e = el(p[0]); if (e && getSrc(e) !== null) r.push(e); }
  return r;
}
)JS";

// One write of a fill: text, choice or image source.
struct page_write
{
    // The kind letter picks the page helper: 't' goes to setText, 'c' to setChoice, anything else
    // to setSrc.
    wchar_t what;
    std::wstring id;
    // For 'c' this is the decimal text of an integer; the other kinds hold text or a source.
    std::wstring value;
};

// Builds [[what, id, value], ...]; an empty vector gives "[]".
std::wstring writes_json(const std::vector<page_write>& writes)
{
    std::wstring json = L"[";
    for (const auto& w : writes) {
        // The size passes 1 only after the first entry, so a comma goes before every entry except
        // the first.
        if (json.size() > 1)
            json += L',';
        json += L"[\"";
        json += w.what;
        json += L"\",";
        json += json_string(w.id);
        json += L',';
        // Choice values are pasted bare so they reach setChoice as numbers; text and sources go
        // through json_string.
        json += w.what == L'c' ? w.value : json_string(w.value);
        json += L']';
    }
    return json + L"]";
}

// The writes that decide how the page ends.  Of several writes of one kind
// to one element (a database text that a saved entry replaces, an id the
// page repeats) each replaces what the one before left, and the choices or
// sources written for one id are the same, so only the last is made, in its
// place: the page ends as after every write, with half the engine's work
// for a page whose entries were saved.
std::vector<page_write> last_writes_only(std::vector<page_write> writes)
{
    // The key is the kind letter followed by the id, so a text write and a choice write to one id
    // are both kept.
    std::unordered_set<std::wstring> written;
    std::vector<page_write> kept;
    // Walking backwards makes the first write seen for a key the last one made; the earlier writes
    // for that key are dropped. Example: [t A "db", c B "1", t A "saved"] keeps t A "saved" and c
    // B "1".
    for (auto it = writes.rbegin(); it != writes.rend(); ++it)
        if (written.insert(it->what + it->id).second)
            kept.push_back(std::move(*it));
    // Restores forward order by each key's last occurrence, so the example sends c B before t A.
    std::reverse(kept.begin(), kept.end());
    return kept;
}

bool begins_with(const std::wstring& text, const wchar_t* prefix)
{
    // rfind from position 0 can only match at 0, so this tests the prefix without scanning the
    // rest.
    return text.rfind(prefix, 0) == 0;
}

// A page's image source as a local path; empty stays empty.
std::wstring source_path(const std::wstring& source)
{
    // The empty check keeps an empty image slot empty instead of passing it to path_of_url.
    return source.empty() ? source : platform::web_view::path_of_url(source);
}

// A local path as a page's image source.
std::wstring source_url(const std::wstring& path)
{
    // Only absolute paths starting with '/' become file URLs; empty text, relative names and
    // existing URLs pass unchanged.
    if (path.empty() || path.front() != L'/')
        return path;
    return platform::web_view::file_url(path);
}

} // namespace

bool ohtlm_helper::page_answers() const
{
    // All three must hold: the attached flag, a page pointer, and the page's own report that it
    // still answers scripts.
    return m_attached && m_page && m_page->is_answering();
}

void ohtlm_helper::attach(platform::web_view* page)
{
    m_page = page;
    // The flag follows the pointer, so attach(nullptr) also detaches.
    m_attached = page ? 1 : 0;
}

bool ohtlm_helper::call(const std::wstring& expression, const std::wstring& args_json, std::wstring& answer)
{
    if (!m_attached || !m_page)
        return false;
    // The helpers are pasted inside the function body, so their declarations are local to this
    // call and nothing persists between calls.
    std::wstring script = L"(function (args) {\n\"use strict\";\n";
    script += helpers_script;
    // args_json is pasted as code, so it must be valid JSON; the callers here build it with
    // json_string, std::to_wstring or "null".
    script += L"return JSON.stringify(" + expression + L");\n})(" + args_json + L")";
    return m_page->run_script(script, platform::web_view::world::helpers, answer);
}

bool ohtlm_helper::ask(const std::wstring& expression, const std::wstring& args_json, script_value& value)
{
    std::wstring answer;
    // False when the script did not run or its answer did not parse; value is meaningful only on
    // true.
    return call(expression, args_json, answer) && parse_script_value(answer, value);
}

std::wstring ohtlm_helper::id_args(const std::wstring& id)
{
    return L"[" + json_string(id) + L"]";
}

std::shared_ptr<ohtml_element_list> ohtlm_helper::list_elements()
{
    auto list = std::make_shared<ohtml_element_list>();
    script_value value;
    // On any failure the list comes back empty, never null.
    if (!ask(L"walk()", L"null", value))
        return list;
    for (const auto& item : value.items)
        if (item.items.size() == 2) {
            auto element = std::make_shared<ohtml_custom_element>();
            element->id = item.items[0].text;
            element->kind = item.items[1].as_int(-1); // no kind the page knows
            list->push_back(std::move(element));
        }
    return list;
}

std::shared_ptr<ohtml_element_list> ohtlm_helper::list_editable_images()
{
    auto list = list_elements();
    // walk() accepts a marker anywhere in the id, but an editable image must also have an id
    // starting with editable_marker.
    list->remove_if([](const auto& e) { return e->kind != 4 || !begins_with(e->id, editable_marker); });
    return list;
}

void ohtlm_helper::fill(const std::shared_ptr<xml::pdoc>& data, const std::wstring& report_folder,
                        const std::shared_ptr<opened_patient>& patient, const std::shared_ptr<opened_study>& study,
                        const std::shared_ptr<opened_series>& series, const std::shared_ptr<db::report_base>& report)
{
    if (!m_attached)
        return;
    const auto elements = list_elements();
    page_records records;
    records.report = report;
    // A missing opened object leaves its record null for element_value.
    records.patient = patient ? patient->get_record() : nullptr;
    records.study = study ? study->get_record() : nullptr;
    records.series = series ? series->get_record() : nullptr;

    // Every text element gets its record value first, so a text that the data document lacks still
    // shows the database value.
    std::vector<page_write> writes;
    // The records first, then the user's entries and pictures over them.
    for (const auto& e : *elements)
        if (e->kind == 0)
            writes.push_back({L't', e->id, element_value(e->id, records)});
    if (data) {
        if (const auto values = data->get_dictionary(L"Data"))
            for (const auto& e : *elements) {
                // Only ids present in Data are written; any other element keeps its record value
                // or its own state.
                if (!values->has_key(e->id))
                    continue;
                // Kinds 1 to 3 take the saved integer through setChoice. Text whose id starts with
                // report_marker is never taken from the document, so it always shows the record
                // value.
                if (e->kind >= 1 && e->kind <= 3)
                    writes.push_back({L'c', e->id, std::to_wstring(values->get_integer(e->id))});
                else if (e->kind == 0 && !begins_with(e->id, report_marker))
                    writes.push_back({L't', e->id, values->get_string(e->id)});
            }
        // Image writes carry the kind 's', so they never replace a text or choice write to the
        // same id.
        if (const auto pictures = data->get_dictionary(L"Images"))
            for (const auto& e : *elements) {
                if (e->kind != 4 || !pictures->has_key(e->id))
                    continue;
                const std::wstring relative = pictures->get_string(e->id);
                // An empty entry leaves the slot as the page has it.
                if (relative.empty())
                    continue;
                // Only the report's own pictures are shown, as only they are
                // sent: a path that leads out of the folder is left out.
                const std::wstring path = folder_file(report_folder, relative);
                if (!is_safe_relative_name(relative) || !is_regular_file_inside(path, report_folder))
                    continue;
                // An absolute path becomes a file URL here.
                writes.push_back({L's', e->id, source_url(path)});
            }
    }
    std::wstring answer;
    // The answer is ignored, so a failed call still goes on to the page's load function.
    call(L"(function () { for (const w of args) { const e = el(w[1]); if (!e) continue;"
         L" if (w[0] === \"t\") setText(e, w[2]); else if (w[0] === \"c\") setChoice(e, w[2]);"
         L" else setSrc(e, w[2]); } return true; })()",
         writes_json(last_writes_only(std::move(writes))), answer);
    // Runs after the writes, so vemi_on_load sees the filled values.
    call_on_load();
}

std::shared_ptr<xml::pdoc> ohtlm_helper::read_back(const std::shared_ptr<application>& app,
                                                   const std::wstring& report_folder)
{
    if (!m_attached)
        return nullptr;
    script_value value;
    // Each item is [id, kind, value], read with the getter for its kind; the value is null when
    // the element is gone or the getter returns nothing, such as for a non-text INPUT.
    if (!ask(L"walk().map(function (p) { const e = el(p[0]); if (!e) return [p[0], p[1], null];"
             L" return [p[0], p[1], p[1] === 0 ? getText(e) : (p[1] === 4 ? getSrc(e) : getChoice(e))]; })",
             L"null", value))
        return nullptr;
    // Without a document there is nothing to write into, so nothing is returned.
    auto document = xml::load_pdoc(app, L"");
    if (!document)
        return nullptr;
    auto data = document->new_dictionary();
    auto pictures = document->new_dictionary();
    for (const auto& item : value.items) {
        // Null values leave no key rather than an empty one.
        if (item.items.size() != 3 || item.items[2].is_null())
            continue;
        // What the page answers goes into the data file only as far as
        // its format can hold it (a pasted control character cannot be).
        const std::wstring id = data_file_text(item.items[0].text);
        // Kind -1, which marks an item without a usable kind, matches no branch below and is
        // dropped.
        const int kind = item.items[1].as_int(-1);
        const script_value& v = item.items[2];
        // The report_marker test runs on the converted id; those texts come from the records on
        // every fill, so they are not saved.
        if (kind == 0 && !begins_with(id, report_marker))
            data->set_string(id, data_file_text(v.text));
        else if (kind >= 1 && kind <= 3)
            data->set_integer(id, v.as_int());
        else if (kind == 4)
            pictures->set_string(id, data_file_text(make_relative_path(source_path(v.text), report_folder)));
    }
    // Both dictionaries are set even when they are empty.
    document->set_dictionary(L"Data", data);
    document->set_dictionary(L"Images", pictures);
    return document;
}

bool ohtlm_helper::set_element_text(const std::wstring& id, const std::wstring& text)
{
    std::wstring answer;
    // The answer is "true" only when the element was found; a missing element answers "false".
    return call(L"(function () { const e = el(args[0]); if (!e) return false; setText(e, args[1]); return true; })()",
                L"[" + json_string(id) + L"," + json_string(text) + L"]", answer) &&
           answer == L"true";
}

bool ohtlm_helper::get_element_text(const std::wstring& id, std::wstring& text)
{
    script_value value;
    // Only a string answer counts; images, selection lists, non-text inputs and missing elements
    // answer null.
    if (!ask(L"(function () { const e = el(args[0]); return e ? getText(e) : null; })()", id_args(id), value) ||
        value.kind != script_value::type::string)
        return false;
    text = value.text;
    return true;
}

bool ohtlm_helper::set_element_choice(const std::wstring& id, int choice)
{
    std::wstring answer;
    // The choice goes in as a bare number; a check box or radio is checked when its low 16 bits
    // are not all zero, so 65536 leaves it unchecked.
    return call(L"(function () { const e = el(args[0]); if (!e) return false; setChoice(e, args[1]); return true; })()",
                L"[" + json_string(id) + L"," + std::to_wstring(choice) + L"]", answer) &&
           answer == L"true";
}

bool ohtlm_helper::get_element_choice(const std::wstring& id, int& choice)
{
    script_value value;
    // Only a number counts; a selection list with nothing chosen answers -1.
    if (!ask(L"(function () { const e = el(args[0]); return e ? getChoice(e) : null; })()", id_args(id), value) ||
        value.kind != script_value::type::number)
        return false;
    choice = value.as_int();
    return true;
}

bool ohtlm_helper::get_image_source(const std::wstring& id, std::wstring& source)
{
    script_value value;
    if (!ask(L"(function () { const e = el(args[0]); return e ? getSrc(e) : null; })()", id_args(id), value) ||
        value.kind != script_value::type::string)
        return false;
    // An empty src stays empty; any other value is turned from URL into local path.
    source = source_path(value.text);
    return true;
}

bool ohtlm_helper::set_image_source(const std::wstring& id, const std::wstring& source)
{
    std::wstring answer;
    // setSrc answers false for anything but an IMG.
    return call(L"(function () { const e = el(args[0]); return e ? setSrc(e, args[1]) : false; })()",
                L"[" + json_string(id) + L"," + json_string(source_url(source)) + L"]", answer) &&
           answer == L"true";
}

void ohtlm_helper::clear_images()
{
    std::wstring answer;
    // Clears only the marked images that have a source, and ignores the answer.
    call(L"(function () { for (const e of images()) if (getSrc(e) !== \"\") setSrc(e, \"\"); return true; })()",
         L"null", answer);
}

bool ohtlm_helper::get_empty_image_size(int& width, int& height)
{
    script_value value;
    // Measures the first empty image in document order, the one fill_empty_image fills next; it
    // answers null when every image has a source.
    if (!ask(L"(function () { for (const e of images()) if (getSrc(e) === \"\")"
             L" return [e.clientWidth, e.clientHeight]; return null; })()",
             L"null", value) ||
        value.items.size() != 2)
        return false;
    width = value.items[0].as_int();
    height = value.items[1].as_int();
    return true;
}

bool ohtlm_helper::fill_empty_image(const std::wstring& path)
{
    std::wstring answer;
    // Fills only the first empty image; false when none is empty.
    return call(L"(function () { for (const e of images()) if (getSrc(e) === \"\") return setSrc(e, args[0]);"
                L" return false; })()",
                L"[" + json_string(source_url(path)) + L"]", answer) &&
           answer == L"true";
}

std::wstring ohtlm_helper::element_id_at_point(double x, double y)
{
    script_value value;
    // The page truncates the coordinates, so 12.9 becomes 12; std::to_wstring gives "12.900000",
    // which is valid JSON.
    if (!ask(L"(function () { const e = document.elementFromPoint(Math.trunc(args[0]), Math.trunc(args[1]));"
             L" return (e && tag(e) === \"IMG\" && e.id && e.id.indexOf(\"OSELT_\") === 0) ? e.id : \"\"; })()",
             L"[" + std::to_wstring(x) + L"," + std::to_wstring(y) + L"]", value))
        return {};
    // Empty both on a failed call and when no matching image is at the point.
    return value.text;
}

std::wstring ohtlm_helper::get_body_attribute(const std::wstring& name)
{
    script_value value;
    // Values come back upper-cased; a missing body or attribute gives "", the same as a failed
    // call.
    if (!ask(L"(function () { const b = document.body; if (!b) return \"\"; const v = b.getAttribute(args[0]);"
             L" return v === null ? \"\" : String(v).toUpperCase(); })()",
             id_args(name), value))
        return {};
    return value.text;
}

bool ohtlm_helper::call_on_load()
{
    if (!m_attached || !m_page)
        return false;
    std::wstring answer;
    // The page's own function runs in the page's world.
    return m_page->run_script(L"JSON.stringify((function () { if (typeof vemi_on_load !== \"function\") return false;"
                              L" try { vemi_on_load(); return true; } catch (x) { return false; } })())",
                              platform::web_view::world::page, answer) &&
           answer == L"true";
}

} // namespace vemi
