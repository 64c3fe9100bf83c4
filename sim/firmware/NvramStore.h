#pragma once
// The firmware's variable store. It holds names and data up to a capacity.
// Bound to a folder, it stands for the board's flash: the folder is laid out
// as Linux's efivarfs (one file per variable named "Name-guid", GUID in lower
// case, holding the 4-byte little-endian attributes followed by the data),
// and every set or delete of a non-volatile variable reaches the folder
// before the operation returns. Files of variables the store neither loaded
// nor changed are never touched.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/firmware/FirmwareConfig.h"

namespace sim {

constexpr uint32_t kAttributeNonVolatile = 0x1;
constexpr uint32_t kAttributeBootService = 0x2;
constexpr uint32_t kAttributeRuntime = 0x4;

class NvramStore {
public:
    explicit NvramStore(uint32_t capacity);
    // A store holding the board's variables.
    explicit NvramStore(const NvramConfig& config);

    const NvramVariable* Find(const std::u16string& name, const host::Guid& guid) const;
    // Creates or replaces; kOutOfResources when the store would exceed its
    // capacity, kInvalidParameter for a name no file could carry (empty, '/',
    // surrogate halves). Bound to a folder, a non-volatile variable is first
    // written there (temporary file, flush, rename over the variable's file);
    // when that fails the store stays as it was and the answer is
    // kOutOfResources for a full disk, kDeviceError otherwise. Status codes
    // of VariableStatus.h.
    uint8_t Set(const std::u16string& name, const host::Guid& guid, uint32_t attributes, std::vector<uint8_t> data);
    // kNotFound when there is no such variable; kDeviceError when its file
    // cannot be removed from the bound folder.
    uint8_t Delete(const std::u16string& name, const host::Guid& guid);

    // Variables in the order they were first created (loaded: file name order).
    const std::vector<NvramVariable>& Variables() const { return variables_; }
    uint32_t Capacity() const { return capacity_; }
    // Bytes in use: each name with its terminator as UCS-2, plus the data.
    uint64_t Used() const;

    // Replaces the content with the folder's variables and binds the store
    // to the folder. Files whose names are not "Name-guid" are left alone.
    // Files whose names differ only in the letter case of the GUID are one
    // variable, holding the newer file's content; the other files go only
    // when that variable is written. A file that cannot be read or does not
    // hold a variable is skipped, described ("file: why") in `skipped`.
    // Error text only when the folder cannot be listed.
    std::optional<std::string> LoadFolder(const std::filesystem::path& folder, std::vector<std::string>& skipped);
    // The folder's variables as LoadFolder finds them (no capacity), for
    // showing: each with the size of its data and only its first `keep`
    // data bytes, which are all that is read of its file.
    struct Listed {
        NvramVariable variable;
        uint64_t size = 0;
    };
    static std::optional<std::string> ListFolder(const std::filesystem::path& folder, size_t keep,
                                                 std::vector<Listed>& listed, std::vector<std::string>& skipped);
    // Writes every non-volatile variable to the folder (created when
    // missing) and binds the store to it. Error text (naming the file) on
    // failure.
    std::optional<std::string> BindFolder(const std::filesystem::path& folder);
    // What went wrong while writing to the bound folder, one text per failed
    // set or delete ("file: why").
    const std::vector<std::string>& WriteErrors() const { return writeErrors_; }

    // The file name of a variable: UTF-8 name, '-', lower-case GUID.
    static std::string FileName(const std::u16string& name, const host::Guid& guid);
    // Names of files in the folder that the store writes but that hold no
    // variable: the temporary files of writes (".tolvex-nvram.PID.RANDOM.tmp",
    // a new name each time, so that no two writes, nor two runs, share one)
    // and the run's lock file.
    static const char* const kTemporaryPrefix;
    static const char* const kTemporarySuffix;
    static const char* const kLockFileName;
    static std::filesystem::path TemporaryName(const std::filesystem::path& folder);
    static bool IsTemporaryName(const std::string& fileName);

private:
    struct Scanned {
        NvramVariable variable;
        uint64_t size;
        std::filesystem::file_time_type written;
        std::string fileName;
        std::vector<std::string> others; // other spellings of its GUID
    };
    // The variable files, one entry per variable; data over `largest` bytes
    // skipped, at most `keep` bytes of it read.
    static std::optional<std::string> Scan(const std::filesystem::path& folder, uint64_t largest, size_t keep,
                                           std::vector<Scanned>& found, std::vector<std::string>& skipped);
    static uint64_t Footprint(const std::u16string& name, size_t dataSize);
    std::vector<NvramVariable>::iterator Locate(const std::u16string& name, const host::Guid& guid);
    // Status code; on failure the reason is added to writeErrors_.
    uint8_t WriteFile(const NvramVariable& variable);
    uint8_t RemoveFiles(const std::u16string& name, const host::Guid& guid);
    uint8_t Failure(const std::filesystem::path& file, int error);

    uint32_t capacity_;
    std::vector<NvramVariable> variables_;
    std::optional<std::filesystem::path> folder_;
    // Per variable file name: files loaded for the same variable under
    // another spelling of its GUID.
    std::map<std::string, std::vector<std::string>> otherSpellings_;
    std::vector<std::string> writeErrors_;
};

} // namespace sim
