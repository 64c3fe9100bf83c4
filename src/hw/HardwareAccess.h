#pragma once
// The program's one gateway to the machine: I/O ports and index/data port
// pairs, physical memory anywhere below 4 GiB and the pattern search in it,
// PCI configuration space through ports CF8h/CFCh and memory-mapped,
// model-specific registers, CPUID and two small device helpers.
//
// Creation opens A20 and sets up flat addressing, finds the memory-mapped
// configuration base, and on processors whose bus 0 device 18h function 0
// reads 12001022h sets bit 46 of MSR C001001Fh. Releasing the object undoes
// none of it.
#include <cstdint>

#include "hw/FlatMemory.h"

class String;

// Registers handed to the MSR and CPUID operations, in this order.
struct RegisterBlock {
    uint32_t EAX = 0; // MSR bits 0-31; CPUID leaf in, first result out
    uint32_t EBX = 0; // second CPUID result
    uint32_t ECX = 0; // MSR number; third CPUID result
    uint32_t EDX = 0; // MSR bits 32-63; fourth CPUID result
};

class HardwareAccess : public FlatMemory {
public:
    // Candidate distance and match number of FindInPhys, as their own types
    // so that the forms giving only one of them cannot be confused.
    struct Step {
        constexpr explicit Step(uint32_t v) : value(v) {}
        uint32_t value;
    };
    struct Occurrence {
        constexpr explicit Occurrence(uint16_t v) : value(v) {}
        uint16_t value;
    };

    static constexpr uint32_t NotFound = 0xFFFFFFFFu; // FindInPhys
    static constexpr uint32_t NoEcamBase = 0xFFFFFFFFu;
    static constexpr uint16_t NoFunction = 0xFFFF; // FindPciDeviceBy*
    static constexpr uint16_t MaxPatternLength = 255;

    HardwareAccess();

    // ---- Ports (port numbers wrap at 16 bits) ----
    uint8_t InPort8(uint16_t port);
    uint16_t InPort16(uint16_t port);
    uint32_t InPort32(uint16_t port);
    void OutPort8(uint16_t port, uint8_t value);
    void OutPort16(uint16_t port, uint16_t value);
    void OutPort32(uint16_t port, uint32_t value);

    // buffer[k] = InPort8(first + k). In the skip forms a position k whose
    // low 16 bits are in the skip list gives 0 (reads) or is not written
    // (writes); buffer and port advance all the same.
    void InPortRange(uint16_t first, uint8_t* buffer, uint32_t count);
    void InPortRangeSkip(uint16_t first, uint8_t* buffer, uint32_t count, uint16_t skipCount, const uint16_t* skipList);
    void InPortPage(uint16_t first, uint8_t* buffer);
    void InPortPageSkip(uint16_t first, uint8_t* buffer, uint16_t skipCount, const uint16_t* skipList);
    void OutPortRange(uint16_t first, const uint8_t* buffer, uint32_t count);
    void OutPortRangeSkip(uint16_t first, const uint8_t* buffer, uint32_t count, uint16_t skipCount,
                          const uint16_t* skipList);
    void OutPortPage(uint16_t first, const uint8_t* buffer);
    void OutPortPageSkip(uint16_t first, const uint8_t* buffer, uint16_t skipCount, const uint16_t* skipList);

    // ---- Index/data port pairs ----
    uint8_t IndexRead8(uint16_t indexPort, uint16_t dataPort, uint8_t index);
    uint16_t IndexRead16(uint16_t indexPort, uint16_t dataPort, uint8_t index); // index + 1 read first
    uint32_t IndexRead32(uint16_t indexPort, uint16_t dataPort, uint8_t index); // index + 3 read first
    void IndexWrite8(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint8_t value);
    void IndexWrite16(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint16_t value); // index first
    void IndexWrite32(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint32_t value); // index first

    // Registers first .. end - 1 (the low 8 bits of each selected); the
    // buffer holds end - first bytes. The skip lists hold register numbers.
    void IndexReadBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, uint8_t* buffer, uint16_t end);
    void IndexReadBlockSkip(uint16_t indexPort, uint16_t dataPort, uint8_t first, uint8_t* buffer, uint16_t end,
                            uint16_t skipCount, const uint16_t* skipList);
    void IndexReadPage(uint16_t indexPort, uint16_t dataPort, uint8_t* buffer);
    void IndexReadPageSkip(uint16_t indexPort, uint16_t dataPort, uint8_t* buffer, uint16_t skipCount,
                           const uint16_t* skipList);
    void IndexWriteBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, const uint8_t* buffer, uint16_t end);
    void IndexWriteBlockSkip(uint16_t indexPort, uint16_t dataPort, uint8_t first, const uint8_t* buffer, uint16_t end,
                             uint16_t skipCount, const uint16_t* skipList);
    void IndexWritePage(uint16_t indexPort, uint16_t dataPort, const uint8_t* buffer);
    void IndexWritePageSkip(uint16_t indexPort, uint16_t dataPort, const uint8_t* buffer, uint16_t skipCount,
                            const uint16_t* skipList);

    // ---- Physical memory ----
    uint8_t ReadPhys8(uint32_t address);
    uint16_t ReadPhys16(uint32_t address);
    uint32_t ReadPhys32(uint32_t address);
    bool WritePhys8(uint32_t address, uint8_t value);
    bool WritePhys16(uint32_t address, uint16_t value);
    bool WritePhys32(uint32_t address, uint32_t value);
    // One byte access per byte, ascending.
    bool ReadPhysBlock(uint32_t address, uint8_t* buffer, uint32_t count);
    bool ReadPhysPage(uint32_t address, uint8_t* buffer);
    bool WritePhysBlock(uint32_t address, const uint8_t* buffer, uint32_t count);
    bool WritePhysPage(uint32_t address, const uint8_t* buffer);

    // ---- Pattern search in physical memory ----
    // The address where the occurrence-th match (0 = first) of the pattern
    // starts, testing start, start + step, ... ; NotFound otherwise. Only
    // positions whose pattern bytes lie wholly inside [start, start + length)
    // are tested. Step 0 is taken as 1; patterns longer than
    // MaxPatternLength are refused (NotFound, nothing read). Without a step
    // the step is 1, without an occurrence 0; a text pattern runs to its
    // terminator, a String pattern gives its declared length.
    uint32_t FindInPhys(uint32_t start, uint32_t length, Step step, Occurrence occurrence, const void* pattern,
                        uint16_t patternLength);
    uint32_t FindInPhys(uint32_t start, uint32_t length, Step step, Occurrence occurrence, const char* text);
    uint32_t FindInPhys(uint32_t start, uint32_t length, Step step, const void* pattern, uint16_t patternLength);
    uint32_t FindInPhys(uint32_t start, uint32_t length, Occurrence occurrence, const void* pattern,
                        uint16_t patternLength);
    uint32_t FindInPhys(uint32_t start, uint32_t length, Step step, const char* text);
    uint32_t FindInPhys(uint32_t start, uint32_t length, Occurrence occurrence, const char* text);
    uint32_t FindInPhys(uint32_t start, uint32_t length, const void* pattern, uint16_t patternLength);
    uint32_t FindInPhys(uint32_t start, uint32_t length, const char* text);
    uint32_t FindInPhys(uint32_t start, uint32_t length, Step step, Occurrence occurrence, const String& pattern);
    uint32_t FindInPhys(uint32_t start, uint32_t length, Step step, const String& pattern);
    uint32_t FindInPhys(uint32_t start, uint32_t length, Occurrence occurrence, const String& pattern);
    uint32_t FindInPhys(uint32_t start, uint32_t length, const String& pattern);

    // ---- PCI configuration space through ports CF8h/CFCh ----
    // A packed function address is bus x 256 + device x 8 + function.
    // Device and function are not masked: callers keep them below 32 and 8.
    uint8_t PciRead8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
    uint16_t PciRead16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
    uint32_t PciRead32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
    void PciWrite8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value);
    void PciWrite16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint16_t value);
    void PciWrite32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value);
    uint8_t PciRead8(uint16_t packed, uint16_t reg);
    uint16_t PciRead16(uint16_t packed, uint16_t reg);
    uint32_t PciRead32(uint16_t packed, uint16_t reg);
    void PciWrite8(uint16_t packed, uint16_t reg, uint8_t value);
    void PciWrite16(uint16_t packed, uint16_t reg, uint16_t value);
    void PciWrite32(uint16_t packed, uint16_t reg, uint32_t value);
    // Buffers hold 256 or 4096 bytes, dwords little-endian.
    void PciReadSpace256(uint8_t bus, uint8_t device, uint8_t function, uint8_t* buffer);
    void PciReadSpace256(uint16_t packed, uint8_t* buffer);
    void PciReadSpace4096(uint8_t bus, uint8_t device, uint8_t function, uint8_t* buffer);
    void PciWriteSpace256(uint8_t bus, uint8_t device, uint8_t function, const uint8_t* buffer);
    void PciWriteSpace256(uint16_t packed, const uint8_t* buffer);
    void PciWriteSpace4096(uint8_t bus, uint8_t device, uint8_t function, const uint8_t* buffer);

    // ---- Memory-mapped configuration space ----
    // Without a base (EcamBase NoEcamBase, also when discovery found none)
    // reads give all ones of their width, space reads fill the buffer with
    // FFh and return false, and writes do nothing and return false.
    uint8_t EcamRead8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
    uint16_t EcamRead16(uint8_t bus, uint8_t device, uint8_t function,
                        uint16_t reg); // upper half unless reg AND 3 is 0
    uint32_t EcamRead32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
    bool EcamWrite8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value);
    bool EcamWrite16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint16_t value);
    bool EcamWrite32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value);
    bool EcamReadSpace256(uint8_t bus, uint8_t device, uint8_t function, uint8_t* buffer);
    bool EcamReadSpace4096(uint8_t bus, uint8_t device, uint8_t function, uint8_t* buffer);
    // Stops at the first failed write; true when all were written.
    bool EcamWriteSpace4096(uint8_t bus, uint8_t device, uint8_t function, const uint8_t* buffer);

    // Finds the memory-mapped base by comparing the IDs and class of the
    // first answering function with those read at each candidate base,
    // FE000000h down to B2000000h. Sets EcamFound and EcamBase; EcamBase
    // stays NoEcamBase when no candidate matched.
    void FindEcamBase();

    // ---- Function search (port mechanism) ----
    // target: device ID x 65536 + vendor ID, FFFFh in either half matching
    // any value. Packed address of the index-th match, or NoFunction.
    uint16_t FindPciDeviceById(uint32_t target, uint8_t index = 0);
    // target: base class x 65536 + subclass x 256 + programming interface;
    // an FFh byte matches any value, in every combination but all three.
    uint16_t FindPciDeviceByClass(uint32_t target, uint8_t index = 0);

    // ---- Indexed register pair of bus 0, device 18h, function 2 ----
    // Register r takes the index and shows the done flag (bit 31), r + 4
    // the data. The wait for the done flag is bounded: a read that runs out
    // gives FFFFFFFFh without reading the data, a write returns false.
    uint32_t PciIndexedRead(uint16_t reg, uint32_t index);
    bool PciIndexedWrite(uint16_t reg, uint32_t index, uint32_t data);

    // ---- Processor ----
    // ReadMsr: EAX/EDX receive the register named by ECX. WriteMsr: the
    // register named by ECX receives EDX:EAX. Cpuid: the leaf in EAX, the
    // four results in EAX..EDX. All return true.
    bool ReadMsr(RegisterBlock& registers);
    bool WriteMsr(RegisterBlock& registers);
    bool Cpuid(RegisterBlock& registers);
    // Bit 46 (EDX 4000h) / bit 50 (EDX 40000h) of MSR C001001Fh.
    void SetProcessorConfigBit46();
    void ClearProcessorConfigBit50();

    // ---- Small devices ----
    // BIOS keyboard service 05h with the key (scan code high, character
    // low); AL 0 when stored, 1 when the buffer was full (AH 0).
    uint16_t StoreKeystroke(uint16_t key);
    // Returns after count changes of bit 4 of port 61h; false when the bit
    // stopped changing (each change is waited for a bounded number of reads).
    bool WaitRefreshTicks(uint16_t count);

    // Members, in this order. The last four are working state of the
    // configuration operations and carry nothing between calls.
    uint8_t EcamFound = 0;
    uint32_t EcamBase = NoEcamBase;
    uint32_t Cf8Address = 0;
    uint16_t Cf8DataPort = 0;
    uint32_t EcamAddress = 0;
    uint8_t EcamByteOffset = 0;

private:
    void SelectPci(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
    bool SelectEcam(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg);
    bool Matches(uint16_t packed, uint32_t target, bool byClass);
    uint16_t FindPciDevice(uint32_t target, uint8_t index, bool byClass);
};

// The machine, for every layer above this one; created by the main flow, released by its cleanup.
extern HardwareAccess* TheHardware;
