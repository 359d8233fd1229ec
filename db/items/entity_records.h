#pragma once

#include "db/items/item_base.h"

#include <memory>
#include <string>

namespace vemi {
class application;
class node;
} // namespace vemi

namespace vemi::db {

// Small operations on the records of patients, studies, series and images
// (kinds 0 to 3) that hold whether or not the entity is open.  Not
// thread-safe, as the records.
using entity_record = item_base<wchar_t>;

// One line for progress and error lists, parts joined by " | ":
//   patient  "Patient ID: <id>" (with_children: followed by the parts of a
//            lone study, its lone series and that series' lone image)
//   study    "(Study) Description: <description or unnamed> | Study ID: <id
//            or undefined>" and, at top level under a patient,
//            " | Patient ID: <id>"
//   series   "(Series) Description: <description or unnamed> | Series Number:
//            <number or undefined>"
//   image    "Instance: <n> | " (when known) "UID: <SOP instance UID>"
// Empty for an empty record or another kind.
std::wstring describe_entity(const std::shared_ptr<entity_record>& record, bool with_children);

// Resets the four outputs, stores `record` in the one of its kind, then fills
// the ones above it from the record tree (parents may be empty).
void get_entity_ancestors(const std::shared_ptr<entity_record>& record, std::shared_ptr<entity_record>& patient,
                          std::shared_ptr<entity_record>& study, std::shared_ptr<entity_record>& series,
                          std::shared_ptr<entity_record>& image);

// The source node the record came from: the node manager's nodes whose
// source identifier is the one of the record tree's root (its first pair's
// text).  One node: that one; several: the first whose text equals `key`
// (the node types of this program have an empty text, so only an empty key
// selects, and it selects the first); none, no identifier or no node
// manager: empty.
std::shared_ptr<node> find_source_node_of_entity(const std::shared_ptr<application>& app, const std::wstring& key,
                                                 const std::shared_ptr<entity_record>& record);

// 1 when both denote the same entity: same kind, type and version texts,
// source pair (number, then text), identifier and value; else 0.  Both must
// be non-empty.
int compare_entity_records(const std::shared_ptr<entity_record>& a, const std::shared_ptr<entity_record>& b);

} // namespace vemi::db
