/*
 * Holds firmware variables in memory against a byte capacity and, once bound to a folder, mirrors
 * the non-volatile ones as one file each. Set and Delete check their input and change the folder
 * first, then change the in-memory list, so a failed write leaves the list as it was. LoadFolder
 * and ListFolder both read through Scan, which merges files that parse to the same variable.
 * LoadFolder records the extra files in otherSpellings_, and the next write or removal of that
 * variable deletes them. Failed writes leave their text in writeErrors_.
 */
#include "sim/firmware/NvramStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "base/LittleEndian.h"
#include "host/NewFile.h"
#include "host/ShownText.h"
#include "host/Ucs2Text.h"
#include "sim/firmware/VariableStatus.h"

namespace sim {
namespace fs = std::filesystem;
namespace {

// Length of a GUID's text form, 8-4-4-4-12 hex digits with dashes.
constexpr size_t kGuidTextSize = 36;

// A name becomes part of a file name. A NUL would end the path, '/' would split it, and any
// surrogate unit, paired or not, is refused outright.
bool IsStorableName(const std::u16string& name) {
    if (name.empty()) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c == 0 || c == u'/' || (c >= 0xD800 && c <= 0xDFFF); });
}

// Only this bit decides whether a variable reaches the folder.
bool IsNonVolatile(uint32_t attributes) { return (attributes & kAttributeNonVolatile) != 0; }

// "Name-guid" split into its parts; nothing for any other file name.
std::optional<std::pair<std::u16string, host::Guid>> ParseFileName(const std::string& fileName) {
    // The split is taken from the end, so names may contain '-' themselves. The shortest accepted
    // name is one character, '-', and 36 GUID characters, 38 in all.
    if (fileName.size() < kGuidTextSize + 2 || fileName[fileName.size() - kGuidTextSize - 1] != '-') {
        return std::nullopt;
    }
    std::optional<host::Guid> guid = host::ParseGuid(fileName.substr(fileName.size() - kGuidTextSize));
    // A name part that is not valid UTF-8 or not storable makes the file a non-variable, which
    // Scan then leaves alone.
    std::optional<std::u16string> name = host::Ucs2FromUtf8(fileName.substr(0, fileName.size() - kGuidTextSize - 1));
    if (!guid || !name || !IsStorableName(*name)) return std::nullopt;
    return std::make_pair(*name, *guid);
}

// A file already gone counts as removed, so repeated removals succeed. unlink removes a link
// itself, never its target.
bool RemoveIfPresent(const fs::path& file) { return ::unlink(file.c_str()) == 0 || errno == ENOENT; }

// A path as a message line shows it: a variable name may hold control
// characters (a line end, for one), which are written as escapes.
std::string Shown(const fs::path& path) { return host::EscapedText(path.string()); }

} // namespace

const char* const NvramStore::kTemporaryPrefix = ".tolvex-nvram";
const char* const NvramStore::kTemporarySuffix = ".tmp";
const char* const NvramStore::kLockFileName = ".tolvex-nvram.lock";

// FlashChip also takes its temporaries from here, so IsTemporaryName recognises those as well.
fs::path NvramStore::TemporaryName(const fs::path& folder) {
    return host::UniqueName((folder / kTemporaryPrefix).string(), kTemporarySuffix);
}

// At least one character must sit between ".tolvex-nvram." and ".tmp", so a name needs 19 or more
// characters. The lock file does not end in ".tmp" and does not match.
bool NvramStore::IsTemporaryName(const std::string& fileName) {
    std::string prefix = std::string(kTemporaryPrefix) + ".", suffix = kTemporarySuffix;
    return fileName.size() > prefix.size() + suffix.size() && fileName.compare(0, prefix.size(), prefix) == 0 &&
           fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
}

NvramStore::NvramStore(uint32_t capacity) : capacity_(capacity) {}

// Unbound until LoadFolder or BindFolder, so Set and Delete change only memory.
NvramStore::NvramStore(const NvramConfig& config) : capacity_(config.capacity), variables_(config.variables) {}

// For example, name "Boot" (4 units) with 10 data bytes takes (4 + 1) * 2 + 10 = 20 bytes.
uint64_t NvramStore::Footprint(const std::u16string& name, size_t dataSize) {
    return (name.size() + 1) * 2 + static_cast<uint64_t>(dataSize);
}

// Recomputed on every call by walking all variables.
uint64_t NvramStore::Used() const {
    uint64_t used = 0;
    for (const NvramVariable& v : variables_) used += Footprint(v.name, v.data.size());
    return used;
}

// Names compare unit by unit and GUIDs byte by byte, both case-sensitive.
std::vector<NvramVariable>::iterator NvramStore::Locate(const std::u16string& name, const host::Guid& guid) {
    return std::find_if(variables_.begin(), variables_.end(),
                        [&](const NvramVariable& v) { return v.name == name && v.guid == guid; });
}

const NvramVariable* NvramStore::Find(const std::u16string& name, const host::Guid& guid) const {
    auto found = std::find_if(variables_.begin(), variables_.end(),
                              [&](const NvramVariable& v) { return v.name == name && v.guid == guid; });
    return found == variables_.end() ? nullptr : &*found;
}

uint8_t NvramStore::Set(const std::u16string& name, const host::Guid& guid, uint32_t attributes,
                        std::vector<uint8_t> data) {
    if (!IsStorableName(name)) return variable_status::kInvalidParameter;
    auto existing = Locate(name, guid);
    // A replacement frees the old footprint first. With capacity 100 and 90 used, 20 of it by the
    // old value, a new footprint of 30 fits exactly: 90 - 20 + 30 = 100.
    uint64_t freed = existing == variables_.end() ? 0 : Footprint(name, existing->data.size());
    if (Used() - freed + Footprint(name, data.size()) > capacity_) return variable_status::kOutOfResources;
    NvramVariable variable{name, guid, attributes, std::move(data)};
    // The folder changes before the list; on failure the return comes before the list is touched,
    // so both still agree. A volatile variable that was not previously non-volatile never touches
    // the folder.
    if (folder_) {
        uint8_t status = variable_status::kSuccess;
        if (IsNonVolatile(attributes)) {
            status = WriteFile(variable);
        } else if (existing != variables_.end() && IsNonVolatile(existing->attributes)) {
            // Now volatile: the flash no longer holds it.
            status = RemoveFiles(name, guid);
        }
        if (status != variable_status::kSuccess) return status;
    }
    // New variables go at the end, keeping creation order; a replacement keeps its position.
    if (existing == variables_.end()) {
        variables_.push_back(std::move(variable));
    } else {
        *existing = std::move(variable);
    }
    return variable_status::kSuccess;
}

uint8_t NvramStore::Delete(const std::u16string& name, const host::Guid& guid) {
    auto existing = Locate(name, guid);
    if (existing == variables_.end()) return variable_status::kNotFound;
    // Volatile variables, and any variable in an unbound store, leave only memory.
    if (folder_ && IsNonVolatile(existing->attributes)) {
        uint8_t status = RemoveFiles(name, guid);
        if (status != variable_status::kSuccess) return status;
    }
    variables_.erase(existing);
    return variable_status::kSuccess;
}

std::string NvramStore::FileName(const std::u16string& name, const host::Guid& guid) {
    return host::Utf8FromUcs2(name) + "-" + host::GuidText(guid);
}

// For example, ENOSPC or EDQUOT gives kOutOfResources, and EACCES gives kDeviceError. The text is
// kept either way.
uint8_t NvramStore::Failure(const fs::path& file, int error) {
    writeErrors_.push_back(Shown(file) + ": " + std::strerror(error));
    return error == ENOSPC || error == EDQUOT ? variable_status::kOutOfResources : variable_status::kDeviceError;
}

uint8_t NvramStore::WriteFile(const NvramVariable& variable) {
    std::string fileName = FileName(variable.name, variable.guid);
    fs::path file = *folder_ / fileName;
    // File layout: attributes 7 with data {0xAA} become 07 00 00 00 AA.
    std::vector<uint8_t> bytes(4 + variable.data.size());
    le::Put32(bytes.data(), variable.attributes);
    std::copy(variable.data.begin(), variable.data.end(), bytes.begin() + 4);

    // A temporary file of this write alone: never a planted link or file,
    // never another run's.
    const fs::path temporary = TemporaryName(*folder_);
    try {
        host::NewFile out(file.string(), temporary.string());
        if (!out.Write(bytes.data(), bytes.size()) || !out.Commit()) return Failure(file, errno);
    } catch (const std::system_error& error) {
        return Failure(temporary, error.code().value());
    }
    // The variable's other spellings go now that it has been written.
    auto others = otherSpellings_.find(fileName);
    if (others != otherSpellings_.end()) {
        for (const std::string& other : others->second) {
            if (!RemoveIfPresent(*folder_ / other)) return Failure(*folder_ / other, errno);
        }
        otherSpellings_.erase(others);
    }
    // The folder is synced last, after the rename and any removals.
    if (!host::SyncFolderOf(file.string())) return Failure(*folder_, errno);
    return variable_status::kSuccess;
}

// Removes the variable's own file and every recorded other spelling. The map entry is dropped only
// once all of them are gone.
uint8_t NvramStore::RemoveFiles(const std::u16string& name, const host::Guid& guid) {
    std::string fileName = FileName(name, guid);
    std::vector<std::string> files{fileName};
    auto others = otherSpellings_.find(fileName);
    if (others != otherSpellings_.end()) files.insert(files.end(), others->second.begin(), others->second.end());
    for (const std::string& each : files) {
        if (!RemoveIfPresent(*folder_ / each)) return Failure(*folder_ / each, errno);
    }
    otherSpellings_.erase(fileName);
    if (!host::SyncFolderOf((*folder_ / fileName).string())) return Failure(*folder_, errno);
    return variable_status::kSuccess;
}

// Two files parse to one variable when their GUID texts differ only in letter case. Only an
// unreadable folder is an error; each problem file goes to `skipped` and the scan goes on.
std::optional<std::string> NvramStore::Scan(const fs::path& folder, uint64_t largest, size_t keep,
                                            std::vector<Scanned>& found, std::vector<std::string>& skipped) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return Shown(folder) + ": cannot read the NVRAM folder (" + error.message() + ")";
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : entries) {
        if (ParseFileName(entry.path().filename().string())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end()); // a stable order, whatever the directory gives

    for (const fs::path& file : files) {
        std::string fileName = file.filename().string();
        // Named variables rather than a structured binding: lambdas below
        // capture them, which C++17 allows only for variables (clang holds
        // to that).
        const std::pair<std::u16string, host::Guid> parsed = *ParseFileName(fileName);
        const std::u16string& name = parsed.first;
        const host::Guid& guid = parsed.second;
        auto skip = [&](const std::string& why) { skipped.push_back(Shown(file) + ": " + why); };
        // A link is not followed: what it points to is not the folder's.
        if (!fs::is_regular_file(fs::symlink_status(file, error))) {
            skip("not a regular file");
            continue;
        }
        uintmax_t size = fs::file_size(file, error);
        fs::file_time_type written = fs::last_write_time(file, error);
        if (error) {
            skip("cannot read (" + error.message() + ")");
            continue;
        }
        // Fewer than 4 bytes cannot hold the attributes.
        if (size < 4) {
            skip("shorter than its 4 attribute bytes");
            continue;
        }
        // `size - 4` cannot wrap here because size is at least 4. `largest` is the capacity when
        // loading and UINT64_MAX when listing.
        if (size - 4 > largest) {
            skip("larger than the NVRAM capacity");
            continue;
        }
        // Only the bytes that are kept are read.
        size_t read = static_cast<size_t>(size - 4 <= keep ? size : 4 + static_cast<uintmax_t>(keep));
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes(read);
        // A file that shrank after its size was taken fails here and is skipped.
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(read))) {
            skip("cannot read (" + std::string(std::strerror(errno)) + ")");
            continue;
        }
        NvramVariable variable{name, guid, le::Get32(bytes.data()),
                               std::vector<uint8_t>(bytes.begin() + 4, bytes.end())};
        auto same = std::find_if(found.begin(), found.end(),
                                 [&](const Scanned& l) { return l.variable.name == name && l.variable.guid == guid; });
        if (same == found.end()) {
            found.push_back({std::move(variable), size - 4, written, fileName, {}});
            continue;
        }
        // One variable under two spellings of its GUID: the newer file holds
        // it; at equal times the lower-case (its own) name does.
        bool canonical = fileName == FileName(name, guid);
        // Equal write times favour the lower-case name, for example "X-abcd…" over "X-ABCD…".
        // Between two other spellings with equal times, the earlier in sorted order stays.
        bool newer = written > same->written || (written == same->written && canonical);
        if (newer) {
            // The displaced file joins the others, so every file of the variable except the
            // holder's is recorded.
            same->others.push_back(same->fileName);
            same->variable = std::move(variable);
            same->size = size - 4;
            same->written = written;
            same->fileName = fileName;
        } else {
            same->others.push_back(fileName);
        }
    }
    return std::nullopt;
}

// Static and capacity-free: it changes no store, and `size` is the full data size even when only
// `keep` bytes were read.
std::optional<std::string> NvramStore::ListFolder(const fs::path& folder, size_t keep, std::vector<Listed>& listed,
                                                  std::vector<std::string>& skipped) {
    std::vector<Scanned> found;
    if (auto error = Scan(folder, UINT64_MAX, keep, found, skipped)) return error;
    for (Scanned& f : found) listed.push_back({std::move(f.variable), f.size});
    return std::nullopt;
}

std::optional<std::string> NvramStore::LoadFolder(const fs::path& folder, std::vector<std::string>& skipped) {
    std::vector<Scanned> loaded;
    // A scan error returns before anything is cleared, so the store keeps its content and its
    // binding.
    if (auto error = Scan(folder, capacity_, SIZE_MAX, loaded, skipped)) return error;

    variables_.clear();
    otherSpellings_.clear();
    uint64_t used = 0;
    for (Scanned& l : loaded) {
        // Together the variables must fit the store, as every later set
        // assumes: one that would take it past its capacity is skipped.
        used += Footprint(l.variable.name, l.variable.data.size());
        // The capacity is applied in file-name order. With capacity 100 and footprints 60, 50 and
        // 30, the first is kept (60), the second skipped (110) and the third kept (90). A skipped
        // variable's files are not recorded, so no later write removes them.
        if (used > capacity_) {
            used -= Footprint(l.variable.name, l.variable.data.size());
            skipped.push_back(Shown(folder / l.fileName) + ": beyond the NVRAM capacity");
            continue;
        }
        std::string own = FileName(l.variable.name, l.variable.guid);
        std::vector<std::string> others;
        // A holder file that is not the lower-case spelling is recorded too, so the next write
        // creates the own-named file and removes it.
        if (l.fileName != own) others.push_back(l.fileName);
        for (const std::string& other : l.others) {
            if (other != own) others.push_back(other);
        }
        if (!others.empty()) otherSpellings_[own] = others;
        variables_.push_back(std::move(l.variable));
    }
    // Bound only at the end, so no write reaches the folder during loading.
    folder_ = folder;
    return std::nullopt;
}

std::optional<std::string> NvramStore::BindFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Shown(folder) + ": cannot create the NVRAM folder (" + error.message() + ")";
    folder_ = folder;
    // Duplicates recorded for any earlier folder do not apply to this one.
    otherSpellings_.clear();
    for (const NvramVariable& v : variables_) {
        // The first failing write unbinds the store and returns the text Failure just recorded.
        // Files already written stay in the folder.
        if (IsNonVolatile(v.attributes) && WriteFile(v) != variable_status::kSuccess) {
            folder_.reset();
            return writeErrors_.back();
        }
    }
    return std::nullopt;
}

} // namespace sim
