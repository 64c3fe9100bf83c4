/*
 * Maps the run options onto the request's flag bits, lays out the request bytes from the staging
 * path and stores them through the variable services.
 */
#include "app/FlashRequest.h"

#include <cstring>

#include "app/RunOptions.h"
#include "base/Console.h"
#include "base/LittleEndian.h"
#include "firmware/VariableServices.h"

const uint8_t FlashRequestGuid[16] = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                                      0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};

uint16_t FlashRequestFlags(const RunOptions& options) {
    // Each option sets its own bit: /X with /ALL gives 0x0002 | 0x0008 = 0x000A.
    uint16_t flags = 0;
    if (options.C) flags |= FlagC;
    if (options.X) flags |= FlagX;
    if (options.ME) flags |= FlagME;
    if (options.ALL) flags |= FlagALL;
    if (options.GBE) flags |= FlagGBE;
    if (options.HOLE) flags |= FlagHOLE;
    if (options.NOX) flags |= FlagNOX;
    return flags;
}

std::vector<uint8_t> BuildFlashRequest(const String& stagingPath, uint16_t flags, uint32_t imageOffset) {
    // Drop the drive: everything up to and including the first colon.
    const char* path = stagingPath.Text();
    // Only the first colon counts; a path without one is kept whole.
    if (const char* colon = std::strchr(path, ':')) path = colon + 1;
    String upper = String(path).ToUpper();
    const char* text = upper.Text();
    uint32_t count = static_cast<uint32_t>(upper.TextLength());
    // E.g. C:\TOOL\X.BIN leaves \TOOL\X.BIN, 11 characters, so size is 9 + 22 = 31.
    uint32_t size = FlashRequestHeaderSize + 2 * count;

    std::vector<uint8_t> data(size, 0);
    data[0] = RequestFormat;
    le::Put16(&data[1], flags);
    // Only the low 8 bits of size fit here: a size of 300 is stored as 44.
    data[3] = static_cast<uint8_t>(size);
    le::Put32(&data[4], imageOffset);
    data[8] = 0;
    // Each character becomes one UCS-2 unit: its byte at the even offset, with the high byte left
    // 0 by the zero-filled vector.
    for (uint32_t i = 0; i < count; ++i) data[FlashRequestHeaderSize + 2 * i] = static_cast<uint8_t>(text[i]);
    return data;
}

bool WriteFlashRequest(VariableServices& variables, const std::vector<uint8_t>& data, bool silent) {
    // The whole vector is passed, with its byte count as the data size.
    if (!variables.SetVariable(FlashRequestName, FlashRequestGuid, FlashRequestAttributes,
                               static_cast<uint32_t>(data.size()), data.data())) {
        Printf("Set Varible Fail !!\n\r");
        return false;
    }
    if (!silent) Printf("Set Varible Successfully !!\n\r");
    return true;
}
