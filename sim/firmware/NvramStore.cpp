#include "sim/firmware/NvramStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "sim/firmware/Bytes.h"
#include "sim/firmware/Ucs2Text.h"
#include "sim/firmware/VariableStatus.h"

namespace sim {
namespace fs = std::filesystem;
namespace {

constexpr size_t kGuidTextSize = 36;

bool IsStorableName(const std::u16string& name) {
    if (name.empty()) return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return c == 0 || c == u'/' || (c >= 0xD800 && c <= 0xDFFF);
    });
}

// "Name-guid" split into its parts; nothing for any other file name. Only
// the name a variable is saved under counts (the GUID in lower case), so two
// files can never stand for one variable.
std::optional<std::pair<std::u16string, Guid>> ParseFileName(const std::string& fileName) {
    if (fileName.size() < kGuidTextSize + 2 || fileName[fileName.size() - kGuidTextSize - 1] != '-') {
        return std::nullopt;
    }
    std::optional<Guid> guid = ParseGuid(fileName.substr(fileName.size() - kGuidTextSize));
    std::optional<std::u16string> name = Ucs2FromUtf8(fileName.substr(0, fileName.size() - kGuidTextSize - 1));
    if (!guid || !name || !IsStorableName(*name)) return std::nullopt;
    if (NvramStore::FileName(*name, *guid) != fileName) return std::nullopt;
    return std::make_pair(*name, *guid);
}

std::string SystemError() { return std::strerror(errno); }

// A path as an error line shows it: a variable name may hold control
// characters (a line end, for one), which are written as escapes.
std::string Shown(const fs::path& path) {
    std::string out;
    for (unsigned char c : path.string()) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

NvramStore::NvramStore(uint32_t capacity) : capacity_(capacity) {}

NvramStore::NvramStore(const NvramConfig& config) : capacity_(config.capacity), variables_(config.variables) {}

uint64_t NvramStore::Footprint(const std::u16string& name, size_t dataSize) {
    return (name.size() + 1) * 2 + static_cast<uint64_t>(dataSize);
}

uint64_t NvramStore::Used() const {
    uint64_t used = 0;
    for (const NvramVariable& v : variables_) used += Footprint(v.name, v.data.size());
    return used;
}

std::vector<NvramVariable>::iterator NvramStore::Locate(const std::u16string& name, const Guid& guid) {
    return std::find_if(variables_.begin(), variables_.end(),
                        [&](const NvramVariable& v) { return v.name == name && v.guid == guid; });
}

const NvramVariable* NvramStore::Find(const std::u16string& name, const Guid& guid) const {
    auto found = std::find_if(variables_.begin(), variables_.end(),
                              [&](const NvramVariable& v) { return v.name == name && v.guid == guid; });
    return found == variables_.end() ? nullptr : &*found;
}

uint8_t NvramStore::Set(const std::u16string& name, const Guid& guid, uint32_t attributes, std::vector<uint8_t> data) {
    if (!IsStorableName(name)) return variable_status::kInvalidParameter;
    auto existing = Locate(name, guid);
    uint64_t freed = existing == variables_.end() ? 0 : Footprint(name, existing->data.size());
    if (Used() - freed + Footprint(name, data.size()) > capacity_) return variable_status::kOutOfResources;
    if (existing == variables_.end()) {
        variables_.push_back({name, guid, attributes, std::move(data)});
    } else {
        existing->attributes = attributes;
        existing->data = std::move(data);
    }
    return variable_status::kSuccess;
}

uint8_t NvramStore::Delete(const std::u16string& name, const Guid& guid) {
    auto existing = Locate(name, guid);
    if (existing == variables_.end()) return variable_status::kNotFound;
    variables_.erase(existing);
    return variable_status::kSuccess;
}

std::string NvramStore::FileName(const std::u16string& name, const Guid& guid) {
    return Utf8FromUcs2(name) + "-" + GuidText(guid);
}

std::optional<std::string> NvramStore::LoadFolder(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return Shown(folder) + ": cannot read the NVRAM folder (" + error.message() + ")";
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : entries) {
        if (entry.is_regular_file(error) && ParseFileName(entry.path().filename().string())) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());   // a stable order, whatever the directory gives

    std::vector<NvramVariable> loaded;
    uint64_t used = 0;
    for (const fs::path& file : files) {
        auto [name, guid] = *ParseFileName(file.filename().string());
        uintmax_t size = fs::file_size(file, error);
        if (error) return Shown(file) + ": cannot read (" + error.message() + ")";
        if (size < 4) return Shown(file) + ": shorter than its 4 attribute bytes";
        if (size - 4 > capacity_) return Shown(file) + ": larger than the NVRAM capacity";
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
            return Shown(file) + ": cannot read (" + SystemError() + ")";
        }
        // Together the variables must fit the store, as every later set assumes.
        used += Footprint(name, static_cast<size_t>(size - 4));
        if (used > capacity_) return Shown(folder) + ": its variables are larger than the NVRAM capacity";
        loaded.push_back({name, guid, GetLe32(bytes.data()), std::vector<uint8_t>(bytes.begin() + 4, bytes.end())});
    }
    variables_ = std::move(loaded);
    return std::nullopt;
}

std::optional<std::string> NvramStore::SaveFolder(const fs::path& folder) const {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Shown(folder) + ": cannot create the NVRAM folder (" + error.message() + ")";

    std::set<std::string> kept;
    for (const NvramVariable& v : variables_) {
        if ((v.attributes & kAttributeNonVolatile) == 0) continue;
        std::string fileName = FileName(v.name, v.guid);
        kept.insert(fileName);
        std::vector<uint8_t> bytes(4 + v.data.size());
        PutLe32(bytes.data(), v.attributes);
        std::copy(v.data.begin(), v.data.end(), bytes.begin() + 4);
        std::ofstream out(folder / fileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return Shown(folder / fileName) + ": cannot write (" + SystemError() + ")";
    }
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::string fileName = entry.path().filename().string();
        std::error_code typeError;
        if (kept.count(fileName) == 0 && ParseFileName(fileName) && entry.is_regular_file(typeError)) {
            stale.push_back(entry.path());
        }
    }
    if (error) return Shown(folder) + ": cannot list the NVRAM folder (" + error.message() + ")";
    for (const fs::path& file : stale) {
        fs::remove(file, error);
        if (error) return Shown(file) + ": cannot remove (" + error.message() + ")";
    }
    return std::nullopt;
}

} // namespace sim
