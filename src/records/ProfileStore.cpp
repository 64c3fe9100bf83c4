#include "records/ProfileStore.h"

#include <memory>
#include <new>

#include "base/Create.h"
#include "base/LittleEndian.h"
#include "firmware/VariableServices.h"
#include "records/SetupSyncRecord.h"
#include "records/UserDefaultProfiles.h"
#include "records/VariableRecord.h"

namespace {

// "NOX_USER_DEF_VER" holds one byte. It is read into a scratch buffer of
// the size offered, so a longer variable cannot reach past the 16-bit
// version: the version is the first two bytes (the second one 0 when the
// variable has only one), and the rest is ignored.
uint16_t ReadProfileVersion() {
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[ProfileStore::kVersionReadSize]());
    if (!data) return 0;
    uint32_t size = ProfileStore::kVersionReadSize;
    uint32_t attributes = VariableRecord::kReadAttributes;
    if (!TheVariables->GetVariable(VariableRecord::kVersionVariable, VariableRecord::SetupGuid, &attributes, size,
                                   data.get())) {
        return 0;
    }
    return le::Get16(data.get());
}

} // namespace

ProfileStore::ProfileStore() {
    if (TheVariables == nullptr || TheVariables->AccessMode == kNoAccessMode) return;
    version_ = ReadProfileVersion();
    if (version_ == kUserDefaultVersion) {
        store_ = Create<UserDefaultProfiles>();
    } else {
        store_ = Create<SetupSyncRecord>();
    }
}

ProfileStore::~ProfileStore() { Destroy(store_); }

bool ProfileStore::Export(const String& name, int16_t index, uint8_t* buffer, uint32_t& size) {
    return store_ != nullptr && store_->Export(name, index, buffer, size);
}

int16_t ProfileStore::WriteProfile(int16_t index, const uint8_t* block, uint16_t dataSize) {
    if (store_ == nullptr) return VariableRecord::kWriteFailed;
    return store_->WriteProfile(index, block, dataSize);
}

WideString ProfileStore::ProfileName(int16_t index) {
    if (store_ == nullptr) return WideString("Empty");
    return store_->ProfileName(index);
}

bool ProfileStore::IsSlotEmpty(int16_t index) const { return store_ == nullptr || store_->IsSlotEmpty(index); }
