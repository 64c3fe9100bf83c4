/*
 * Reads one TOML table strictly: every accessor first records its key in read_, then checks the
 * node's type and range, and on any fault throws BoardFileError with the text "origin:line:
 * key.path: message". Table and Tables create child readers that share the origin and extend the
 * key path. Each child has its own read_ set, so Finish has to be called on every reader after its
 * keys have been read. A reader holds only a pointer to its toml::table, so the parsed document
 * must outlive all readers made from it.
 */
#include "sim/board/TomlFields.h"

#include <cstdio>

#include "host/ShownText.h"

namespace sim {
namespace {

// Gives the type name with its article, for the "found ..." half of a type message; any other node
// type reads as "nothing".
const char* TypeName(toml::node_type type) {
    switch (type) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a floating-point number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
    }
}

// Values of 256 and up print in hex and smaller or negative values in decimal, so 255 gives "255",
// 256 gives "0x100" and -1 gives "-1".
std::string Number(int64_t value) {
    char text[32];
    if (value >= 0x100)
        std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    else
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

} // namespace

TomlFields::TomlFields(const toml::table& table, std::string origin, std::string path)
    : table_(&table), origin_(std::move(origin)), path_(std::move(path)) {}

// At the root, "ram" stays "ram"; under the path "pci.function[2]", "device" becomes
// "pci.function[2].device".
std::string TomlFields::KeyPath(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

// A line of 0 means the parser recorded no position, so the message then names only the origin.
std::string TomlFields::Where(const toml::source_region& source) const {
    return source.begin.line > 0 ? origin_ + ":" + std::to_string(source.begin.line) : origin_;
}

// With no node to blame, the message points at the first line of this reader's own table.
void TomlFields::Fail(const std::string& key, const std::string& what) const {
    throw BoardFileError(Where(table_->source()) + ": " + KeyPath(key) + ": " + what);
}

void TomlFields::Fail(const std::string& key, const toml::node& node, const std::string& what) const {
    throw BoardFileError(Where(node.source()) + ": " + KeyPath(key) + ": " + what);
}

void TomlFields::WrongType(const std::string& key, const toml::node& node, const char* expected) const {
    Fail(key, node, std::string("expected ") + expected + ", found " + TypeName(node.type()));
}

// The key is marked as read even when it is absent. This does no harm, because Finish checks only
// keys that are present in the table.
const toml::node* TomlFields::Node(const std::string& key) {
    read_.insert(key);
    return table_->get(key);
}

// Absent gives nullopt, while a wrong type or a value out of range throws. value_exact accepts
// only a TOML integer, so 5.0 is refused. For example, 300 against the range 0 to 255 gives "0x12C
// is out of range (0 to 255)".
std::optional<int64_t> TomlFields::Integer(const std::string& key, int64_t min, int64_t max) {
    const toml::node* node = Node(key);
    if (node == nullptr) return std::nullopt;
    std::optional<int64_t> value = node->value_exact<int64_t>();
    // WrongType never returns, so the dereference below runs only when the value is set.
    if (!value) WrongType(key, *node, "an integer");
    if (*value < min || *value > max) {
        Fail(key, *node, Number(*value) + " is out of range (" + Number(min) + " to " + Number(max) + ")");
    }
    return value;
}

// The fallback is used only when the key is absent: a present but invalid value still throws, and
// the fallback itself is not checked against min and max.
int64_t TomlFields::Integer(const std::string& key, int64_t min, int64_t max, int64_t fallback) {
    return Integer(key, min, max).value_or(fallback);
}

std::optional<std::string> TomlFields::Text(const std::string& key, size_t maxLength) {
    const toml::node* node = Node(key);
    if (node == nullptr) return std::nullopt;
    const toml::value<std::string>* text = node->as_string();
    if (text == nullptr) WrongType(key, *node, "a string");
    // The NUL check comes before the length check, so a value that fails both is reported for the
    // NUL. The length counts bytes, not characters.
    if (text->get().find('\0') != std::string::npos) {
        Fail(key, *node, "\"" + host::ShownText(text->get()) + "\" holds a NUL character");
    }
    if (text->get().size() > maxLength) {
        Fail(key, *node,
             "\"" + host::ShownText(text->get()) + "\" is longer than " + std::to_string(maxLength) + " bytes");
    }
    return text->get();
}

// Only a TOML boolean is accepted, so 1 or "true" is refused.
bool TomlFields::Flag(const std::string& key, bool fallback) {
    const toml::node* node = Node(key);
    if (node == nullptr) return fallback;
    std::optional<bool> value = node->value_exact<bool>();
    if (!value) WrongType(key, *node, "true or false");
    return *value;
}

// An absent key gives the same empty vector as an empty array. Checking stops at the first bad
// element, and the message names that element, for example "config[0].bytes[2]".
std::vector<int64_t> TomlFields::Integers(const std::string& key, int64_t min, int64_t max) {
    std::vector<int64_t> values;
    const toml::node* node = Node(key);
    if (node == nullptr) return values;
    const toml::array* array = node->as_array();
    if (array == nullptr) WrongType(key, *node, "an array of integers");
    for (size_t i = 0; i < array->size(); ++i) {
        const toml::node& element = *array->get(i);
        std::string elementKey = key + "[" + std::to_string(i) + "]";
        std::optional<int64_t> value = element.value_exact<int64_t>();
        if (!value) WrongType(elementKey, element, "an integer");
        if (*value < min || *value > max) {
            Fail(elementKey, element, Number(*value) + " is out of range (" + Number(min) + " to " + Number(max) + ")");
        }
        values.push_back(*value);
    }
    return values;
}

// The child reader tracks its own keys, so an unknown key inside the sub-table is reported only
// when Finish is called on the child.
std::optional<TomlFields> TomlFields::Table(const std::string& key) {
    const toml::node* node = Node(key);
    if (node == nullptr) return std::nullopt;
    const toml::table* table = node->as_table();
    if (table == nullptr) WrongType(key, *node, "a table");
    return TomlFields(*table, origin_, KeyPath(key));
}

// Each element becomes a reader whose path carries its index, so element 2 of "function" under
// "pci" becomes "pci.function[2]". A single element that is not a table refuses the whole array.
std::vector<TomlFields> TomlFields::Tables(const std::string& key) {
    std::vector<TomlFields> tables;
    const toml::node* node = Node(key);
    if (node == nullptr) return tables;
    const toml::array* array = node->as_array();
    if (array == nullptr) WrongType(key, *node, "an array of tables");
    for (size_t i = 0; i < array->size(); ++i) {
        const toml::node& element = *array->get(i);
        std::string elementKey = key + "[" + std::to_string(i) + "]";
        const toml::table* table = element.as_table();
        if (table == nullptr) WrongType(elementKey, element, "a table");
        tables.emplace_back(*table, origin_, KeyPath(elementKey));
    }
    return tables;
}

// Walks the table in its own order and throws at the first present key that no accessor asked for,
// pointing at that key's own line.
void TomlFields::Finish() const {
    for (const auto& [key, node] : *table_) {
        if (read_.count(std::string(key.str())) == 0) Fail(std::string(key.str()), node, "unknown key");
    }
}

} // namespace sim
