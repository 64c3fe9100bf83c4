/*
 * Holds the working copy behind each StageLog edit. Open copies the walked bytes, the editing
 * steps resize or splice the copy, and Rewalk refreshes its layout. Commit then writes the copy
 * back. The rebuilt flag marks a cut or splice, which forces a new buffer.
 */
#include "records/StageLogDraft.h"

#include <cstring>

bool StageLogDraft::Open(const LogHolder& holder, const RecordSizes& recordSizes) {
    sizes = recordSizes;
    if (!WalkLog(holder.Buffer, holder.Length, sizes, layout)) return false;
    // Only the walked bytes are copied; a spare tail of the holder's buffer stays out.
    bytes.assign(holder.Buffer, holder.Buffer + layout.End);
    rebuilt = false;
    return true;
}

bool StageLogDraft::Rewalk() { return WalkLog(bytes.data(), static_cast<int32_t>(bytes.size()), sizes, layout); }

void StageLogDraft::CutAt(int32_t offset, int32_t blankBlock) {
    bytes.resize(static_cast<size_t>(offset));
    bytes.resize(bytes.size() + static_cast<size_t>(blankBlock), 0);
    rebuilt = true;
}

void StageLogDraft::RemoveAndAppend(int32_t from, int32_t to, int32_t block) {
    // Truncating to End first drops spare bytes, so the appended block follows the last record
    // directly.
    bytes.resize(static_cast<size_t>(layout.End));
    bytes.erase(bytes.begin() + from, bytes.begin() + to);
    bytes.resize(bytes.size() + static_cast<size_t>(block), 0);
    rebuilt = true;
}

void StageLogDraft::EnsureBlank(int32_t record, int32_t block) {
    const int32_t need = record + block;
    if (layout.End >= need) return;
    // Bytes past the end of the walk are spare; the blank record takes them
    // over as zeros, whether or not the buffer it came in still held them.
    bytes.resize(static_cast<size_t>(layout.End));
    bytes.resize(static_cast<size_t>(need), 0);
}

bool StageLogDraft::Commit(LogHolder& holder) const {
    const int32_t length = static_cast<int32_t>(bytes.size());
    // Writing in place keeps holder.Length, so a shorter copy leaves the old tail as spare bytes
    // past the walk.
    if (!rebuilt && length <= holder.Length) {
        std::memcpy(holder.Buffer, bytes.data(), bytes.size());
        return true;
    }
    uint8_t* fresh = AllocateLog(length);
    if (fresh == nullptr) return false;
    std::memcpy(fresh, bytes.data(), bytes.size());
    FreeLog(holder.Buffer);
    holder.Buffer = fresh;
    holder.Length = length;
    return true;
}
