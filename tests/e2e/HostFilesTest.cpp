// make-image and pack, and tolvex-pc's own refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

#include "e2e/Workspace.h"

namespace e2e {
namespace {

// Sums in unsigned and keeps the low 8 bits, so a block is valid when this gives 0; for example,
// the bytes 80h and 80h sum to 0.
uint8_t Sum8(const Bytes& bytes, size_t from, size_t count) {
    return static_cast<uint8_t>(std::accumulate(bytes.begin() + from, bytes.begin() + from + count, 0u));
}

// The default image is 8 MiB and holds exactly one "$CN1368$" block, at size - 0x8000, and no
// package record.
TEST(MakeImage, DefaultImageHoldsOneValidBlockNearItsEnd) {
    Workspace ws;
    ProcessResult run = ws.TolvexPc({"make-image", "--model", "DEMO-B450M", "--version", "1.05", "-o", "a.rom"});
    ASSERT_EQ(run.status, 0) << run.err;
    Bytes image = ws.Read("a.rom");
    ASSERT_EQ(image.size(), 8u * 1024 * 1024);
    std::vector<size_t> blocks = FindAll(image, "$CN1368$");
    ASSERT_EQ(blocks, std::vector<size_t>{image.size() - 0x8000});
    EXPECT_TRUE(FindAll(image, "$OFFSET$").empty());
    size_t at = blocks[0];
    // All 64 bytes of the block, checksum byte included, sum to zero modulo 256.
    EXPECT_EQ(Sum8(image, at, 64), 0);
    EXPECT_EQ(image[at + 8], 2);  // layout version
    EXPECT_EQ(image[at + 9], 64); // size
    // The model begins at offset 10 and is followed by a NUL; the field runs to offset 41, which
    // is why a 33-character model is refused below.
    EXPECT_EQ(std::string(image.begin() + at + 10, image.begin() + at + 20), "DEMO-B450M");
    EXPECT_EQ(image[at + 20], 0);
    // Version 1.05 lands as major 1 at +43 and minor 5 at +44, between the phase letter at +42 and
    // the revision letter at +45.
    EXPECT_EQ(image[at + 42], 'P');
    EXPECT_EQ(image[at + 43], 1);
    EXPECT_EQ(image[at + 44], 5);
    EXPECT_EQ(image[at + 45], '0');
    EXPECT_EQ(image[at + 55], 1); // MinMajor defaults to the version
    EXPECT_EQ(image[at + 56], 5);

    ASSERT_EQ(ws.TolvexPc({"make-image", "--model", "DEMO-B450M", "--version", "1.05", "-o", "b.rom"}).status, 0);
    // make-image is deterministic, so the same options give byte-identical images.
    EXPECT_EQ(ws.Read("b.rom"), image) << "the same options give the same bytes";
}

TEST(MakeImage, EveryFieldFromItsOption) {
    Workspace ws;
    ProcessResult run =
        ws.TolvexPc({"make-image", "--model", "x570 pro.", "--version", "2.20",   "--phase",    "F",
                     "--revision", "B",       "--min",     "2.14",      "--date", "2019-09-04", "--tag",
                     "ABCDE",      "--size",  "4096",      "--at",      "0x101",  "-o",         "c.rom"});
    ASSERT_EQ(run.status, 0) << run.err;
    Bytes image = ws.Read("c.rom");
    ASSERT_EQ(image.size(), 4096u);
    ASSERT_EQ(FindAll(image, "$CN1368$"), std::vector<size_t>{0x101});
    // The layout is the signature, layout version 2, size 64, the model zero-padded to 32 bytes,
    // phase 'F', version 2 and 20, revision 'B', the year 2019 as little-endian E3h 07h, month 9,
    // day 4, the 5-byte tag, the minimum 2.14, then zeros.
    const Bytes expected = {'$', 'C', 'N', '1', '3', '6', '8', '$', 2,  64, 'x', '5', '7', '0', ' ',  'p',
                            'r', 'o', '.', 0,   0,   0,   0,   0,   0,  0,  0,   0,   0,   0,   0,    0,
                            0,   0,   0,   0,   0,   0,   0,   0,   0,  0,  'F', 2,   20,  'B', 0xE3, 0x07,
                            9,   4,   'A', 'B', 'C', 'D', 'E', 2,   14, 0,  0,   0,   0,   0,   0};
    // Only 63 bytes are compared, because the last byte is the checksum, which is checked through
    // Sum8 instead.
    EXPECT_EQ(Bytes(image.begin() + 0x101, image.begin() + 0x101 + 63), expected);
    EXPECT_EQ(Sum8(image, 0x101, 64), 0);
}

// A program file holding a record after an unrelated '$', and an image.
struct PackFixture {
    // The program bytes, which hold the record after a head with a lone '$' and a "$OF".
    Bytes program;
    Bytes image;
    // The offset of "$OFFSET$" in program: 27, the length of the head.
    size_t record = 0;
};

PackFixture MakePackFixture() {
    PackFixture f;
    std::string head = "MZ program $ text $OF then ";
    f.program.assign(head.begin(), head.end());
    f.record = f.program.size();
    std::string record = "$OFFSET$";
    f.program.insert(f.program.end(), record.begin(), record.end());
    // After the 8-byte signature come 4 zero bytes, which pack fills with ImageOffset, then the
    // label "TolvexPkg" and 3 zeros: 24 bytes in all.
    f.program.insert(f.program.end(), {0, 0, 0, 0, 'T', 'o', 'l', 'v', 'e', 'x', 'P', 'k', 'g', 0, 0, 0});
    f.program.insert(f.program.end(), 100, 0x90);
    // The image bytes are i * 7 cut to 8 bits; the image holds no valid block, so packing it needs
    // --allow-unchecked.
    for (int i = 0; i < 1000; ++i) f.image.push_back(static_cast<uint8_t>(i * 7));
    return f;
}

TEST(Pack, LaysOutProgramLeadingAreaImageAndTrailer) {
    Workspace ws;
    PackFixture f = MakePackFixture();
    ws.Write("prog.exe", f.program);
    ws.Write("img.rom", f.image);
    ProcessResult run =
        ws.TolvexPc({"pack", "--program", "prog.exe", "--image", "img.rom", "--allow-unchecked", "-o", "out.exe"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    Bytes out = ws.Read("out.exe");
    // The image starts 25 bytes after the program; here the program is 27 + 24 + 100 = 151 bytes
    // long, so ImageOffset is 176.
    const uint32_t imageOffset = static_cast<uint32_t>(f.program.size() + 25);
    // The output is the program, the 25-byte leading area, the image and a 32-byte trailer.
    ASSERT_EQ(out.size(), f.program.size() + 25 + f.image.size() + 32);

    Bytes program = f.program;
    // Only the low two bytes of the record's ImageOffset are patched in the expected copy, because
    // 176 fits in them and the higher bytes stay zero as in the fixture.
    program[f.record + 8] = static_cast<uint8_t>(imageOffset);
    program[f.record + 9] = static_cast<uint8_t>(imageOffset >> 8);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + f.program.size()), program) << "only the record's ImageOffset changes";
    // The leading area is "$OFFSET$" followed by zeros up to 25 bytes.
    Bytes leading{'$', 'O', 'F', 'F', 'S', 'E', 'T', '$'};
    leading.resize(25, 0);
    EXPECT_EQ(Bytes(out.begin() + f.program.size(), out.begin() + imageOffset), leading);
    EXPECT_EQ(Bytes(out.begin() + imageOffset, out.end() - 32), f.image);

    Bytes trailer(out.end() - 32, out.end());
    // The trailer holds an 8-byte signature, format 1 at +8, size 20h = 32 at +9, a little-endian
    // ImageOffset at +10, 17 zero bytes, and a final sum byte.
    EXPECT_EQ(std::string(trailer.begin(), trailer.begin() + 8), "#NoxEL12");
    EXPECT_EQ(trailer[8], 0x01);
    EXPECT_EQ(trailer[9], 0x20);
    EXPECT_EQ(Le32(trailer, 10), imageOffset);
    EXPECT_EQ(Bytes(trailer.begin() + 14, trailer.begin() + 31), Bytes(17, 0));
    // The last byte equals the 8-bit sum of the 31 bytes before it; it does not make the trailer
    // as a whole sum to zero.
    EXPECT_EQ(trailer[31], Sum8(trailer, 0, 31));
}

TEST(Inspect, ShowsRecordTrailerAndValidBlocks) {
    Workspace ws;
    PackFixture f = MakePackFixture();
    ws.Write("prog.exe", f.program);
    ASSERT_EQ(
        ws.TolvexPc({"make-image", "--model", "M1", "--version", "2.07", "--revision", "B", "--date", "2019-09-04",
                     "--tag", "T", "--min", "1.5", "--size", "4096", "--at", "100", "-o", "img.rom"})
            .status,
        0);
    // No --allow-unchecked is needed here, because make-image wrote a valid block.
    ASSERT_EQ(ws.TolvexPc({"pack", "--program", "prog.exe", "--image", "img.rom", "-o", "out.exe"}).status, 0);
    ProcessResult run = ws.TolvexPc({"inspect", "out.exe"});
    EXPECT_EQ(run.status, 0);
    // The block lies 100 bytes into the image because of --at 100; "--min 1.5" appears as minimum
    // 1.05, and the version shows the default phase P as P2.07B.
    size_t image = f.program.size() + 25;
    size_t size = image + 4096 + 32;
    char sum[3];
    // The expected hex sum is read from the packed file's last byte, which is the trailer's sum.
    std::snprintf(sum, sizeof sum, "%02X", ws.Read("out.exe").back());
    EXPECT_EQ(run.out, "out.exe: " + std::to_string(size) + " bytes\n" + "Place_Offset record at " +
                           std::to_string(f.record) + ": ImageOffset " + std::to_string(image) +
                           ", Label \"TolvexPkg\"\n" + "PackageTrailer at " + std::to_string(size - 32) +
                           ": TrailerFormat 1, TrailerSize 32, ImageOffset " + std::to_string(image) +
                           ", TrailerSum 0x" + sum + " (good)\n" + "\"$CN1368$\" block at " +
                           std::to_string(image + 100) +
                           ": model \"M1\", version P2.07B, date 2019/09/04, tag \"T\", minimum 1.05\n");
}

TEST(Pack, RefusesAProgramWithoutARecord) {
    Workspace ws;
    // Every byte is '$', yet the full record signature never occurs, so pack refuses with status 2
    // and writes no output.
    ws.Write("plain.exe", Bytes(200, '$'));
    ws.Write("img.rom", Bytes(64, 1));
    ProcessResult run = ws.TolvexPc({"pack", "--program", "plain.exe", "--image", "img.rom", "-o", "out.exe"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("tolvex-pc: plain.exe: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Place_Offset"), std::string::npos) << run.err;
    EXPECT_FALSE(ws.Exists("out.exe"));
}

// pack refuses what is not the tool and images it cannot check; the
// output is never one of its inputs.
TEST(Pack, RefusesWhatIsNotTheToolOrAnUncheckedImage) {
    Workspace ws;
    PackFixture f = MakePackFixture();
    ws.Write("prog.exe", f.program);
    ws.Write("img.rom", f.image);
    // "$OFFSET$" starts at offset 16, right after "#!/bin/sh\n", "echo " and the opening quote,
    // matching the "(at 16)" in the expected message.
    const std::string script = "#!/bin/sh\necho \"$OFFSET$ is where the image goes, not here\"\n";
    ws.WriteText("script.sh", script);
    ASSERT_EQ(
        ws.TolvexPc({"make-image", "--model", "M1", "--version", "1.00", "--size", "4096", "-o", "good.rom"}).status,
        0);
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"--program", "script.sh", "--image", "good.rom", "-o", "out.exe"},
         "script.sh: the first \"$OFFSET$\" (at 16) is not followed by the tool's Place_Offset record"},
        {{"--program", "prog.exe", "--image", "img.rom", "-o", "out.exe"},
         "img.rom: no valid \"$CN1368$\" block in the image (--allow-unchecked packs it anyway)"},
        {{"--program", "prog.exe", "--image", "good.rom", "-o", "good.rom"},
         "good.rom: the output would overwrite an input"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"pack"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult run = ws.TolvexPc(args);
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_EQ(run.err.rfind("tolvex-pc: ", 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        EXPECT_FALSE(ws.Exists("out.exe"));
    }
    // The refusals left the inputs unchanged, and the final pack shows that prog.exe and good.rom
    // are themselves acceptable.
    EXPECT_EQ(ws.Read("script.sh"), Bytes(script.begin(), script.end()));
    EXPECT_EQ(ws.Read("good.rom").size(), 4096u);
    ASSERT_EQ(ws.TolvexPc({"pack", "--program", "prog.exe", "--image", "good.rom", "-o", "out.exe"}).status, 0);
}

// A trailer is "bad" when its sum is wrong, when its ImageOffset lies beyond
// the file's image part, or when it disagrees with the record.
TEST(Inspect, JudgesTheTrailersImageOffset) {
    Workspace ws;
    PackFixture f = MakePackFixture();
    ws.Write("prog.exe", f.program);
    ws.Write("img.rom", f.image);
    ASSERT_EQ(ws.TolvexPc({"pack", "--program", "prog.exe", "--image", "img.rom", "--allow-unchecked", "-o", "out.exe"})
                  .status,
              0);
    const Bytes packed = ws.Read("out.exe");
    const size_t trailer = packed.size() - 32;
    // Rewrites the 4-byte little-endian ImageOffset at trailer + 10 and recomputes the sum, so
    // only the offset checks can judge the trailer bad.
    auto withOffset = [&](uint32_t offset) {
        Bytes bytes = packed;
        for (int i = 0; i < 4; ++i) bytes[trailer + 10 + i] = static_cast<uint8_t>(offset >> (8 * i));
        bytes[trailer + 31] = Sum8(bytes, trailer, 31);
        return bytes;
    };
    struct Case {
        Bytes file;
        std::string verdict;
    };
    Bytes badSum = packed;
    // Flipping the lowest bit breaks the sum while leaving the offset intact.
    badSum[trailer + 31] ^= 1;
    const Case cases[] = {
        {packed, "(good)"},
        {badSum, "(bad)"},
        {withOffset(static_cast<uint32_t>(packed.size())), "(bad: ImageOffset lies outside the file)"},
        {withOffset(24), "(bad: ImageOffset disagrees with the Place_Offset record)"},
    };
    for (const Case& c : cases) {
        ws.Write("case.exe", c.file);
        ProcessResult run = ws.TolvexPc({"inspect", "case.exe"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("PackageTrailer at " + std::to_string(trailer)), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.verdict + "\n"), std::string::npos) << c.verdict << "\n" << run.out;
    }
}

TEST(TolvexPc, OwnRefusalsAreOneLineOnStandardErrorWithStatus2) {
    // Each case must be refused: no arguments, an unknown subcommand, no model, a version without
    // a minor part, minor 256, month 13, a two-letter phase, a 33-byte model, a 64-byte block at
    // 40 in 100 bytes, a size below one block, missing inputs or board, --drive without '=', a
    // missing folder, an unmapped drive Q, and run with no program.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"make-image", "--version", "1.0", "-o", "x.rom"},
        {"make-image", "--model", "M", "--version", "1", "-o", "x.rom"},
        {"make-image", "--model", "M", "--version", "1.256", "-o", "x.rom"},
        {"make-image", "--model", "M", "--version", "1.0", "--date", "2019-13-01", "-o", "x.rom"},
        {"make-image", "--model", "M", "--version", "1.0", "--phase", "PP", "-o", "x.rom"},
        {"make-image", "--model", std::string(33, 'M'), "--version", "1.0", "-o", "x.rom"},
        {"make-image", "--model", "M", "--version", "1.0", "--size", "100", "--at", "40", "-o", "x.rom"},
        {"make-image", "--model", "M", "--version", "1.0", "--size", "10", "-o", "x.rom"},
        {"pack", "--program", "missing.exe", "--image", "missing.rom", "-o", "x.exe"},
        {"run", "--board", "missing.toml", "C:\\TOLVEX.EXE", "/NR"},
        {"run", "--drive", "C", "C:\\TOLVEX.EXE"},
        {"run", "--drive", "C=/no/such/folder", "C:\\TOLVEX.EXE"},
        {"run", "Q:\\TOLVEX.EXE"},
        {"run"},
    };
    for (const auto& args : cases) {
        // Each case gets a fresh workspace, so an x.rom or x.exe left by one case cannot be
        // mistaken for another's.
        Workspace ws;
        ProcessResult run = ws.TolvexPc(args);
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.err.rfind("tolvex-pc: ", 0), 0u) << shown << "-> " << run.err;
        // The only '\n' must be the final character, so each refusal is exactly one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << "-> " << run.err;
        EXPECT_FALSE(ws.Exists("x.rom") || ws.Exists("x.exe")) << shown;
    }
}

TEST(TolvexPc, HelpOnEverySubcommand) {
    Workspace ws;
    // Each subcommand's help must exit with 0 and name itself as "tolvex-pc <subcommand>".
    for (std::string sub : {"run", "make-image", "pack", "nvram", "inspect"}) {
        ProcessResult run = ws.TolvexPc({sub, "--help"});
        EXPECT_EQ(run.status, 0) << sub;
        EXPECT_NE(run.out.find("tolvex-pc " + sub), std::string::npos) << run.out;
    }
}

} // namespace
} // namespace e2e
