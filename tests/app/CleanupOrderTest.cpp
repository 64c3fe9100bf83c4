// The order in which Cleanup releases the program-wide objects. Their
// destructors leave nothing else to see, so the heap is watched: while a
// release is traced, every block given back through operator delete is
// noted before it goes on to the allocator that would have taken it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include <dlfcn.h>

#include "PcFixture.h"
#include "app/ArgList.h"
#include "app/ConsoleStream.h"
#include "base/Create.h"
#include "firmware/FirmwareInfo.h"
#include "firmware/VariableServices.h"
#include "hw/HardwareAccess.h"

namespace {

constexpr size_t kMaxReleases = 4096;
bool tracing = false;
size_t releaseCount = 0;
void* releases[kMaxReleases];

using DeleteFunction = void (*)(void*) noexcept;
using SizedDeleteFunction = void (*)(void*, std::size_t) noexcept;

DeleteFunction NextDelete() {
    static const DeleteFunction next = reinterpret_cast<DeleteFunction>(::dlsym(RTLD_NEXT, "_ZdlPv"));
    return next;
}

SizedDeleteFunction NextSizedDelete() {
    static const SizedDeleteFunction next = reinterpret_cast<SizedDeleteFunction>(::dlsym(RTLD_NEXT, "_ZdlPvm"));
    return next;
}

void Note(void* block) {
    if (tracing && block != nullptr && releaseCount < kMaxReleases) releases[releaseCount++] = block;
}

} // namespace

void operator delete(void* block) noexcept {
    Note(block);
    NextDelete()(block);
}

void operator delete(void* block, std::size_t size) noexcept {
    Note(block);
    NextSizedDelete()(block, size);
}

namespace {

TEST_F(PcFixture, CleanupReleasesTheProgramObjectsInTheirOrder) {
    Start(sim::DemoBoard());
    ASSERT_NE(NextDelete(), nullptr);
    ASSERT_NE(NextSizedDelete(), nullptr);
    const char* const argv[] = {"C:\\TOOLS\\TOLVEX.EXE", "/NR"};
    TheArgList = Create<ArgList>(2, argv);
    TheHardware = Create<HardwareAccess>();
    TheConsoleStream = Create<ConsoleStream>();
    TheFirmwareInfo = Create<FirmwareInfo>();
    TheVariables = Create<VariableServices>();
    const std::vector<void*> expected = {TheArgList, TheVariables, TheFirmwareInfo, TheHardware, TheConsoleStream};
    for (void* object : expected) ASSERT_NE(object, nullptr);

    releaseCount = 0;
    tracing = true;
    Cleanup();
    tracing = false;

    // Each object's first release, in the order they came.
    std::vector<void*> order;
    for (size_t i = 0; i < releaseCount; ++i) {
        for (void* object : expected) {
            if (releases[i] == object && std::find(order.begin(), order.end(), object) == order.end()) {
                order.push_back(object);
            }
        }
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(TheArgList, nullptr);
    EXPECT_EQ(TheVariables, nullptr);
    EXPECT_EQ(TheFirmwareInfo, nullptr);
    EXPECT_EQ(TheHardware, nullptr);
    EXPECT_EQ(TheConsoleStream, nullptr);
}

} // namespace
