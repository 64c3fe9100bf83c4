#pragma once
// Strict reading of one TOML table of a board file: every key is read with
// its type and range, and a key nobody asked for is refused. Every refusal
// is a BoardFileError whose text names the file, the line, the key and what
// is wrong.
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <toml++/toml.h>

namespace sim {

struct BoardFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TomlFields {
public:
    // `path` is the table's key path ("firmware", "pci.function[2]"), empty for the root.
    TomlFields(const toml::table& table, std::string origin, std::string path);

    std::optional<int64_t> Integer(const std::string& key, int64_t min, int64_t max);
    int64_t Integer(const std::string& key, int64_t min, int64_t max, int64_t fallback);
    // At most maxLength bytes, no NUL.
    std::optional<std::string> Text(const std::string& key, size_t maxLength);
    bool Flag(const std::string& key, bool fallback);
    std::vector<int64_t> Integers(const std::string& key, int64_t min, int64_t max);
    // The node itself, for keys of several possible types; marks the key as read.
    const toml::node* Node(const std::string& key);

    // A sub-table, or an array of tables; each comes with its own fields.
    std::optional<TomlFields> Table(const std::string& key);
    std::vector<TomlFields> Tables(const std::string& key);

    // Refuses the first key that was not read.
    void Finish() const;
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const;
    [[noreturn]] void Fail(const std::string& key, const toml::node& node, const std::string& what) const;

    std::string KeyPath(const std::string& key) const;

private:
    [[noreturn]] void WrongType(const std::string& key, const toml::node& node, const char* expected) const;
    std::string Where(const toml::source_region& source) const;

    const toml::table* table_;
    std::string origin_;
    std::string path_;
    std::set<std::string> read_;
};

} // namespace sim
