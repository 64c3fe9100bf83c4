// The Linux flat model decodes the descriptor the program loads into FS as
// the processor would: readable code segments load, expand-down segments
// hold what lies above their limit, execute-only code and system
// descriptors fault; the steps around it fault where a processor would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/RunEnd.h"
#include "linux/FlatModel.h"

namespace {

// A model whose descriptor table holds the null descriptor and, at 08h, the
// given one; FS is loaded with selector 08h in protected mode.
struct Loaded {
    uint8_t table[16] = {};
    linuxpc::FlatModel model{[this](uint32_t address, uint8_t* out, uint32_t count) {
        if (address + count > sizeof table) return false;
        std::memcpy(out, table + address, count);
        return true;
    }};

    // Returns the fault text of the load, empty when FS loaded.
    std::string Load(uint8_t access, uint8_t flags, uint16_t limit) {
        const uint8_t descriptor[8] = {
            static_cast<uint8_t>(limit), static_cast<uint8_t>(limit >> 8), 0, 0, 0, access, flags, 0};
        std::memcpy(table + 8, descriptor, 8);
        const uint8_t gdtr[6] = {15, 0, 0, 0, 0, 0};
        model.LoadGdt(gdtr);
        model.SetInterruptFlag(false);
        model.WriteCr0(model.Cr0() | 1);
        return Fault([&] { model.LoadFs(0x08); });
    }

    template <typename Action>
    static std::string Fault(Action action) {
        try {
            action();
        } catch (const host::RunEnd& end) {
            return end.text;
        }
        return "";
    }
};

TEST(FlatModelTest, ReadableCodeLoadsReadOnly) {
    Loaded fs;
    ASSERT_EQ(fs.Load(0x9A, 0x00, 0xFFFF), "");
    EXPECT_EQ(fs.model.FsLinear(0xFFFF, 1, false), 0xFFFFu);
    EXPECT_EQ(Loaded::Fault([&] { fs.model.FsLinear(0, 1, true); }),
              "general-protection fault: write through a read-only FS");
}

TEST(FlatModelTest, ExpandDownHoldsWhatLiesAboveTheLimit) {
    Loaded fs;
    ASSERT_EQ(fs.Load(0x96, 0x00, 0x0FFF), "");
    EXPECT_EQ(fs.model.FsLinear(0x1000, 4, true), 0x1000u);
    EXPECT_EQ(fs.model.FsLinear(0xFFFC, 4, false), 0xFFFCu);
    EXPECT_NE(Loaded::Fault([&] { fs.model.FsLinear(0x0FFF, 1, false); }), "");
    EXPECT_NE(Loaded::Fault([&] { fs.model.FsLinear(0xFFFD, 4, false); }), "");
}

TEST(FlatModelTest, ExecuteOnlyCodeAndSystemDescriptorsFault) {
    for (uint8_t access : {uint8_t{0x98}, uint8_t{0x89}}) {
        Loaded fs;
        EXPECT_EQ(fs.Load(access, 0x00, 0xFFFF),
                  "general-protection fault: FS selector 0008h is not a readable segment")
            << std::hex << int{access};
    }
}

// The interrupt flag and CR0 follow the processor: protected mode is
// entered with interrupts off and stays free of them, and paging is refused.
TEST(FlatModelTest, StepsAProcessorWouldFaultOnFault) {
    struct Case {
        const char* what;
        void (*steps)(linuxpc::FlatModel&);
        const char* fault;
    };
    const Case cases[] = {
        {"CR0.PE with interrupts on", [](linuxpc::FlatModel& m) { m.WriteCr0(m.Cr0() | 1); },
         "interrupt in protected mode without an interrupt table: CR0.PE set with interrupts enabled"},
        {"STI in protected mode",
         [](linuxpc::FlatModel& m) {
             m.SetInterruptFlag(false);
             m.WriteCr0(m.Cr0() | 1);
             m.SetInterruptFlag(true);
         },
         "interrupt in protected mode without an interrupt table: STI with CR0.PE set"},
        {"paging",
         [](linuxpc::FlatModel& m) {
             m.SetInterruptFlag(false);
             m.WriteCr0(0x80000011u);
         },
         "general-protection fault: paging switched on in CR0"},
        {"the set-up in order",
         [](linuxpc::FlatModel& m) {
             m.SetInterruptFlag(false);
             m.WriteCr0(m.Cr0() | 1);
             m.WriteCr0(m.Cr0() & ~1u);
             m.SetInterruptFlag(true);
         },
         ""},
    };
    for (const Case& c : cases) {
        Loaded fs;
        EXPECT_EQ(Loaded::Fault([&] { c.steps(fs.model); }), c.fault) << c.what;
    }
}

} // namespace
