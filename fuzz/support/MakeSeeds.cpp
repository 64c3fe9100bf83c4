// Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/
// (the folder given as the only argument): packages and images with a real
// information block, the demo board's ACPI tables as laid into memory,
// variable calls, profile variables, stage logs grown by the log's own
// operations, a text description, board files and NVRAM folders.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/PackageTrailer.h"
#include "app/PlaceOffset.h"
#include "records/StageLog.h"
#include "sim/board/BoardFile.h"
#include "sim/firmware/FirmwareInstall.h"
#include "sim/firmware/InfoBlock.h"
#include "sim/firmware/NvramStore.h"
#include "support/DosRig.h"
#include "support/SimulatedBoard.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The corpus folder from the first argument; every seed is written beneath it.
fs::path root;

// Creates the target's folder on demand and replaces any file of the same name.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(root / target);
    std::ofstream out(root / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }
void Append(Bytes& to, const std::string& text) { to.insert(to.end(), text.begin(), text.end()); }
// Little-endian writers: Le16 of 0x1234 pushes 34 then 12, and Le32 writes its low half first.
void Le16(Bytes& to, uint32_t v) {
    to.push_back(static_cast<uint8_t>(v));
    to.push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(Bytes& to, uint32_t v) {
    Le16(to, v & 0xFFFF);
    Le16(to, v >> 16);
}
// The length byte keeps only the low 8 bits of the size, so only pieces up to 255 bytes read back
// whole through FuzzInput::Piece.
Bytes Piece(const Bytes& bytes) {
    Bytes out{static_cast<uint8_t>(bytes.size())};
    Append(out, bytes);
    return out;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A small image: filler with an information block at 0x200.
Bytes Image(const std::string& model, uint8_t major, uint8_t minor, uint8_t minMajor, uint8_t minMinor) {
    sim::InfoBlockConfig config;
    config.model = model;
    config.major = major;
    config.minor = minor;
    config.minMajor = minMajor;
    config.minMinor = minMinor;
    config.tag = "DEMO";
    // A 1 KiB image of 0xFF filler; the information block is copied in at 0x200 and has to fit in
    // the 0x200 bytes after it.
    Bytes image(0x400, 0xFF);
    const auto block = sim::BuildInfoBlock(config);
    std::copy(block.begin(), block.end(), image.begin() + 0x200);
    return image;
}

// A packaged tool file in small: program bytes holding the tool's own
// record, the 25-byte leading area, the image and the trailer.
Bytes Package(const Bytes& image) {
    PlaceOffsetRecord record = OwnPlaceOffsetRecord();
    Bytes program(0x80, 0x90);
    // The image's offset counts 0x80 filler bytes, 24 for the record and 25 for the leading area,
    // 177 in all; StagedFileSeeds repeats that sum.
    const uint32_t imageOffset = static_cast<uint32_t>(program.size() + 24 + 25);
    record.SetImageOffset(imageOffset);
    Append(program, Bytes(record.Bytes, record.Bytes + PlaceOffsetRecord::Size));
    // The leading area starts with the record's magic bytes and is zero-padded to 25.
    Bytes lead(record.Bytes, record.Bytes + PlaceOffsetRecord::MagicSize);
    lead.resize(25, 0);
    Append(program, lead);
    Append(program, image);
    const PackageTrailer trailer = MakePackageTrailer(imageOffset);
    Append(program, Bytes(trailer.Bytes, trailer.Bytes + PackageTrailer::Size));
    return program;
}

void ImageSeeds() {
    const Bytes current = Image("DEMO-B450M", 1, 5, 1, 0);
    const Bytes old = Image("DEMO-B450M", 0, 9, 1, 0);
    const Bytes other = Image("OTHER-BOARD", 2, 0, 1, 0);
    const Bytes spaced = Image(" demo-b450m ", 1, 5, 1, 0);
    int n = 0;
    // Each image becomes two seeds: packaged behind the bytes 80 01 00, and bare behind 00 01 05.
    for (const Bytes* image : {&current, &old, &other, &spaced}) {
        Bytes seed{0x80, 1, 0}; // the model, the minimum from the block
        Append(seed, Package(*image));
        Seed("image_check", "package-" + std::to_string(n), seed);
        Bytes given{0x00, 1, 5};
        Append(given, *image);
        Seed("image_check", "image-" + std::to_string(n++), given);
    }
    // Two information blocks back to back in separate 1 KiB images, with versions 3.0 and 1.0.
    Bytes two{0x00, 2, 0};
    Append(two, Image("DEMO-B450M", 3, 0, 1, 0));
    Append(two, Image("DEMO-B450M", 1, 0, 1, 0));
    Seed("image_check", "two-blocks", two);

    Bytes own{0x00};
    Append(own, Package(current));
    Seed("staging_copy", "own-package", own);
    Bytes named{0x01};
    Append(named, current);
    Seed("staging_copy", "named-image", named);
    Bytes longer{0x02, 40};
    Append(longer, Package(old));
    Seed("staging_copy", "length-past-end", longer);
    // A short input that starts with the text $OFFSET but holds no full record.
    Seed("staging_copy", "no-record", Bytes{0x00, '$', 'O', 'F', 'F', 'S', 'E', 'T'});
}

// The flash request for a staging path and ImageOffset, then the file.
void StagedSeed(const std::string& name, uint16_t flags, uint32_t imageOffset, const Bytes& file) {
    Bytes request{2};
    Le16(request, flags);
    const std::string path = "\\TOOLS\\DOSROM";
    // This byte is 9 plus two per path character: 9 + 2 * 13 = 35 for the 13-character path.
    request.push_back(static_cast<uint8_t>(9 + 2 * path.size()));
    Le32(request, imageOffset);
    request.push_back(0);
    // Each path character is widened to a 16-bit little-endian unit.
    for (char c : path) Le16(request, static_cast<uint8_t>(c));
    // The request goes in as one length-prefixed piece, and the file fills the rest of the seed.
    Bytes seed = Piece(request);
    Append(seed, file);
    Seed("staged_file", name, seed);
}

void StagedFileSeeds() {
    const uint32_t imageOffset = 0x80 + 24 + 25;
    const Bytes whole = Package(Image("DEMO-B450M", 1, 10, 1, 10));
    StagedSeed("whole", 0, imageOffset, whole);
    // The same package with its last 40 bytes cut off.
    StagedSeed("truncated", 0, imageOffset, Bytes(whole.begin(), whole.end() - 40));
    StagedSeed("another-model", 0x0002, imageOffset, Package(Image("OTHER-BOARD", 2, 0, 1, 0)));
    StagedSeed("below-minimum-with-all", 0x000A, imageOffset, Package(Image("DEMO-B450M", 0, 9, 1, 0)));
}

void AcpiSeeds() {
    SimulatedBoard board(sim::DemoBoard());
    const sim::InstalledFirmware& firmware = board.InstallFirmware();
    // Two seeds of the same tables, differing only in their first byte, 0x00 or 0xFF.
    for (uint8_t choice : {0x00, 0xFF}) {
        Bytes seed{choice};
        for (const sim::MemoryImage& image : firmware.acpi.images) {
            // Each memory image is written as a 32-bit address, a 16-bit length and its bytes, so
            // images over 0xFFFF bytes are left out.
            if (image.bytes.size() > 0xFFFF) continue;
            Le32(seed, image.address);
            Le16(seed, static_cast<uint32_t>(image.bytes.size()));
            Append(seed, image.bytes);
        }
        Seed("acpi_walk", choice == 0 ? "demo-tables" : "demo-tables-ssdt-scan", seed);
    }
    // An RSDP alone, and one whose RSDT points back at itself.
    Bytes rsdp{'R', 'S', 'D', ' ', 'P', 'T', 'R', ' ', 0, 'D', 'E', 'M', 'O', ' ', ' ', 0};
    Le32(rsdp, 0x100000);
    uint8_t sum = 0;
    // The byte at offset 8 is still 0 while summing, then becomes the negated sum, so the 20 bytes
    // add up to 0 modulo 256.
    for (uint8_t b : rsdp) sum = static_cast<uint8_t>(sum + b);
    rsdp[8] = static_cast<uint8_t>(0 - sum);
    Bytes loop{0x00};
    Le32(loop, 0xF6A20);
    Le16(loop, static_cast<uint32_t>(rsdp.size()));
    Append(loop, rsdp);
    Bytes rsdt(Text("RSDT"));
    // The RSDT header gets length 44 and is zero-filled to 36 bytes; its two 32-bit entries, 8
    // bytes more, both point at 0x100000.
    Le32(rsdt, 44);
    rsdt.resize(36, 0);
    Le32(rsdt, 0x100000);
    Le32(rsdt, 0x100000);
    // The RSDT is placed at 0x100000, the address the RSDP and both entries name, which closes the
    // loop.
    Le32(loop, 0x100000);
    Le16(loop, static_cast<uint32_t>(rsdt.size()));
    Append(loop, rsdt);
    Seed("acpi_walk", "rsdt-loop", loop);
}

void VariableSeeds() {
    // Handler calls: the window holds a block at 100h naming "AB" at 200h,
    // data at 300h; a set, then a get.
    Bytes seed{0x00};
    // The 40-byte block: 16 bytes of 0x11, then six 32-bit fields, among them the name at 0x200,
    // the data at 0x300 and the block's own address 0x100.
    Bytes block(16, 0x11);
    Le32(block, 0x200);
    Le32(block, 7);
    Le32(block, 8);
    Le32(block, 0x300);
    Le32(block, 0);
    Le32(block, 0x100);
    Le16(seed, 0x100);
    Append(seed, Piece(block));
    Le16(seed, 0x200);
    Append(seed, Piece(Bytes{'A', 0, 'B', 0, 0, 0}));
    Le16(seed, 0x300);
    Append(seed, Piece(Text("variable")));
    // Function 3, then 1, each given 0x100 and 0x100 + 32 = 0x120, both inside the window.
    for (uint8_t function : {3, 1}) {
        seed.push_back(0x01); // the command byte
        seed.push_back(function);
        seed.push_back(0x00); // addresses inside the window
        Le16(seed, 0x100);
        Le16(seed, 0x100 + 32);
    }
    Seed("smi_variables", "handler-set-get", seed);

    Bytes service{0x01};
    Append(service, Piece(Text("NoxELUtility")));
    const uint8_t guid[16] = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                              0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};
    service.insert(service.end(), guid, guid + 16);
    service.push_back(7);
    Le16(service, 12);
    Append(service, Text("C:\\DOSROM\0\0\0"));
    Seed("smi_variables", "service-set-get", service);

    // Profiles: version 2 with three named slots, and a setup index.
    auto profiles = [](uint8_t choice, uint8_t version, const Bytes& index) {
        Bytes p{choice};
        Append(p, Piece(Bytes{version}));
        Le16(p, static_cast<uint32_t>(index.size()));
        Append(p, index);
        // Three slots, each a 16-bit name P0, P1 or P2 ending in a zero unit, and 16 data bytes of
        // the slot's number.
        for (int i = 0; i < 3; ++i) {
            Append(p, Piece(Bytes{'P', 0, static_cast<uint8_t>('0' + i), 0, 0, 0}));
            Le16(p, 16);
            Append(p, Bytes(16, static_cast<uint8_t>(i)));
        }
        // After the slots: 16 bytes of 0x5A, the written slot number, a 16-byte name and 8 bytes
        // of 0x77.
        Le16(p, 16);
        Append(p, Bytes(16, 0x5A));
        p.push_back(1); // the slot written
        Append(p, Bytes{'N', 'E', 'W', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        Le16(p, 8);
        Append(p, Bytes(8, 0x77));
        return p;
    };
    Bytes index;
    // The index holds the 32-bit values 3, 0, 36 and 0, then 12 bytes of names and 8 zero bytes,
    // 36 bytes in all.
    Le32(index, 3);
    Le32(index, 0);
    Le32(index, 24 + 12);
    Le32(index, 0);
    Append(index, Bytes{'A', 0, 0, 0, 'B', 0, 0, 0, 'C', 0, 0, 0});
    index.resize(index.size() + 8, 0);
    // Four seeds from the same index, differing in the first byte (0, 1 or 2) and the version byte
    // (1 or 2).
    Seed("profile_records", "store-setup-layout", profiles(0, 1, index));
    Seed("profile_records", "store-user-default", profiles(0, 2, index));
    Seed("profile_records", "setup-record", profiles(1, 1, index));
    Seed("profile_records", "user-default-record", profiles(2, 2, index));
}

void StageSeeds() {
    // The DOS rig is installed as the platform before the log is used, and stays installed for the
    // rest of the run.
    static DosRig rig;
    LogHolder holder;
    StageLog log(&holder);
    auto dump = [&](const std::string& name, const Bytes& script) {
        // A seed is the number of 4-byte script steps, the script, then the log's bytes as they
        // stand: the 24 script bytes give 6.
        Bytes seed{static_cast<uint8_t>(script.size() / 4)};
        Append(seed, script);
        Append(seed, Bytes(holder.Buffer, holder.Buffer + holder.Length));
        Seed("stage_log", name, seed);
    };
    // Scripts: op, position, then a 16-bit value.
    const Bytes edits{0, 0, 1, 0, 2, 0, 0, 0, 4, 0, 0, 0, 5, 0, 9, 0, 3, 1, 0, 0, 1, 0, 0, 0};
    // The log is dumped after each group of operations, so its three seeds hold it fresh, after
    // one entry of each kind, and after two passings.
    log.Initialize();
    dump("fresh", edits);
    log.EnterPassing(1, 0);
    log.EnterStage(0);
    log.EnterPatch(0);
    log.AddEvent(0x1234, 0);
    log.AddEvent(0x5678, 0);
    dump("one-of-each", edits);
    log.ExitStage(false, 1);
    log.EnterStage(0);
    log.EnterPatch(0);
    log.EnterPatch(0);
    log.ExitPassing();
    log.EnterPassing(2, 0);
    dump("two-passings", edits);
    log.Release();
}

void TextSeeds() {
    const std::string description = "const FirmwareInfoBlock Block = {\n"
                                    "  \"$CN1368$\",\n"
                                    "  0x02,    // layout version\n"
                                    "  0x40,\n"
                                    "  \"  DEMO-B450M  \",\n"
                                    "  'P',\n"
                                    "  1,\n"
                                    "  2019-2014,\n"
                                    "  '0',\n"
                                    "  2026,\n"
                                    "  0x10*4/8,\n"
                                    "  7/2,\n"
                                    "  \"DEMO\",\n"
                                    "  0,\n"
                                    "  0x5A\r\n"
                                    "};\n";
    // The tag as a length-prefixed piece, then the description text, which mixes comments,
    // character literals, arithmetic and a CRLF line end.
    Bytes seed = Piece(Text("DEMO"));
    Append(seed, description);
    Seed("text_description", "description", seed);
    Bytes bytes = Piece(Text("\x01\x02"));
    Append(bytes, Bytes{0, 1, 'A', 'B', 'C', 0, 'I', 'D', '=', '1', '2', 'G', '4', ' ', 'b', 'e', 'E', 'f', '\n'});
    Seed("text_description", "bytes", bytes);
}

void BoardSeeds(const fs::path& boards) {
    // Each .toml file in the boards folder becomes a seed: a 0x00 byte, then its text, named after
    // the file's stem.
    for (const auto& entry : fs::directory_iterator(boards)) {
        if (entry.path().extension() != ".toml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes seed{0x00};
        seed.insert(seed.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        Seed("board_files", "board-" + entry.path().stem().string(), seed);
    }
    // Near the nesting limits: a dotted key, a table header and arrays just
    // past them, and a key just within, for the fuzzer to grow or cut.
    std::string dotted = "cpu", header = "[cpu", arrays = "x = ", within = "a";
    // Forty parts each for the dotted key and the table header, and forty opening brackets for the
    // array; the key within gets 31 '.a' parts after its first.
    for (int i = 0; i < 40; ++i) {
        dotted += ".msr";
        header += ".msr";
        arrays += "[";
    }
    for (int i = 0; i < 31; ++i) within += ".a";
    const std::pair<const char*, std::string> deep[] = {
        {"deep-dotted-key", dotted + " = 1\n"},
        {"deep-table-header", header + "]\nindex = 1\n"},
        {"deep-arrays", arrays + "1\n"},
        {"key-within-the-limit", "name = \"x.y\"\n" + within + " = { b = [[1], [2]] }\n"},
    };
    for (const auto& [name, text] : deep) {
        Bytes seed{0x00};
        Append(seed, text);
        Seed("board_files", name, seed);
    }

    Bytes folder{0x01};
    // Three entries, each a named piece, the 16-bit size 404, the 32-bit value 7 and 400 data
    // bytes of the entry's number.
    for (int i = 0; i < 3; ++i) {
        Append(folder, Piece(Text("Var" + std::to_string(i) + "-bbd1fc96-035d-41e6-a79c-7c5f9dac5108")));
        Le16(folder, 404);
        Le32(folder, 7);
        Append(folder, Bytes(400, static_cast<uint8_t>(i)));
    }
    // A last entry whose name does not follow that pattern, with two data bytes.
    Append(folder, Piece(Text("not-a-variable")));
    Le16(folder, 2);
    Append(folder, Bytes{1, 2});
    Seed("board_files", "nvram-folder", folder);
}

void StringSeeds() {
    Bytes s;
    // construct, append, find, delete, split, format, wide.
    Append(s, Bytes{0x00, 0});
    Append(s, Piece(Text("C:\\UPD\\T.EXE")));
    Append(s, Bytes{0x01, 0});
    Append(s, Piece(Text("\\")));
    Append(s, Bytes{0x04, 8, 0x04, 9, 0x04, 12, 0x00, 5, 2, 3, 0x00, 13, ','});
    Append(s, Bytes{0x00, 1});
    Append(s, Piece(Text("  key=value  ")));
    Le16(s, 512);
    Append(s, Bytes{0x00, 15, 0x00, 10, 0x00, 18});
    Append(s, Piece(Text("%")));
    Append(s, Piece(Text("x")));
    // An empty piece is its length byte 0 alone.
    Append(s, Piece(Text("")));
    // 0x80000000 sets only the top bit of the 32-bit value.
    Le32(s, 0x80000000u);
    Append(s, Bytes{0x00, 22});
    Append(s, Piece(Text("PROFILE")));
    s.push_back(0);
    Seed("strings", "script", s);
}

} // namespace

int main(int argc, char** argv) {
    // Exactly two arguments are needed, the corpus folder and the boards folder; anything else
    // prints the usage and returns 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_FOLDER BOARDS_FOLDER\n");
        return 2;
    }
    root = argv[1];
    // Each generator writes its own target folders; the DOS rig StageSeeds installs stays
    // installed for the generators after it.
    ImageSeeds();
    StagedFileSeeds();
    AcpiSeeds();
    VariableSeeds();
    StageSeeds();
    TextSeeds();
    BoardSeeds(argv[2]);
    StringSeeds();
    return 0;
}
