#pragma once
// A few ACPI machine language encodings, enough for the definition blocks the
// simulated firmware publishes: names, integers, packages, scopes, devices.
#include <cstdint>
#include <string>
#include <vector>

namespace sim::aml {

using Bytes = std::vector<uint8_t>;

// Integer object: ZeroOp, OneOp or the shortest prefixed constant.
Bytes Integer(uint32_t value);
// Compressed EISA identifier such as "PNP0A08", as a DWord constant.
Bytes EisaId(const std::string& id);
// Package (n) { values... } of integers.
Bytes Package(const std::vector<uint32_t>& values);
// Name (name, object); name is a 4-character segment, or a path starting with '\'.
Bytes Name(const std::string& name, const Bytes& object);
// Scope (name) { body } and Device (name) { body }.
Bytes Scope(const std::string& name, const Bytes& body);
Bytes Device(const std::string& name, const Bytes& body);

} // namespace sim::aml
