#pragma once
// What both programs say about status, cancel and result: the help texts
// with their exit statuses, and JSON written as one document.
#include <ostream>

#include <nlohmann/json.hpp>

namespace request {

extern const char* const kStatusHelp;
extern const char* const kStatusFooter;
extern const char* const kCancelHelp;
extern const char* const kCancelFooter;
extern const char* const kResultHelp;
extern const char* const kResultFooter;

// Indented, bytes that are not UTF-8 replaced, and a line end.
void WriteJson(std::ostream& out, const nlohmann::ordered_json& json);

} // namespace request
