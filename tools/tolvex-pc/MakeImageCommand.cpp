/*
 * Turns the make-image options into TestImageOptions and writes the image through an OutputFile,
 * which is committed only after WriteTestImage returns. Every option text is parsed, and
 * CheckTestImage runs, before interrupts are caught and the output is opened.
 */
#include "MakeImageCommand.h"

#include <CLI/CLI.hpp>

#include "OptionTexts.h"
#include "TestImage.h"
#include "host/Interrupts.h"
#include "programs/CommandError.h"
#include "programs/HostFiles.h"
#include "programs/OutputFile.h"

namespace tolvexpc {

CLI::App* MakeImageCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand(
        "make-image",
        "Write a test flash image: deterministic pseudo-random bytes holding one valid \"$CN1368$\" block");
    sub->add_option("--model", model_, "ModelName of the block (up to 32 bytes)")->required();
    sub->add_option("--version", version_, "MajorVersion.MinorVersion of the image, e.g. 1.05")->required();
    sub->add_option("--phase", phase_, "PhaseCode character")->capture_default_str();
    sub->add_option("--revision", revision_, "Revison character (0: none)")->capture_default_str();
    sub->add_option("--min", min_, "MinMajor.MinMinor of the block (default: the image's version)");
    sub->add_option("--date", date_, "build date YYYY-MM-DD")->capture_default_str();
    sub->add_option("--tag", tag_, "build tag (up to 5 bytes)");
    // --size is kept between 64 bytes, room for one block, and 1 GiB.
    sub->add_option("--size", size_, "image size in bytes")->capture_default_str()->check(CLI::Range(64u, 1u << 30));
    sub->add_option("--at", at_, "offset of the block in the image (default: size - 0x8000, or 0)")
        ->check(CLI::NonNegativeNumber);
    sub->add_option("-o,--output", output_, "image file to write")->required();
    return sub;
}

int MakeImageCommand::Execute() {
    TestImageOptions options;
    options.block.model = model_;
    VersionNumber version = ParseVersion(version_, "--version");
    options.block.major = version.major;
    options.block.minor = version.minor;
    // Without --min the block's minimum version is the image's own version.
    VersionNumber minimum = min_.empty() ? version : ParseVersion(min_, "--min");
    options.block.minMajor = minimum.major;
    options.block.minMinor = minimum.minor;
    options.block.phase = ParseCharacter(phase_, "--phase");
    options.block.revision = ParseCharacter(revision_, "--revision");
    CalendarDate date = ParseDate(date_, "--date");
    options.block.year = date.year;
    options.block.month = date.month;
    options.block.day = date.day;
    options.block.tag = tag_;
    options.size = size_;
    // A given --at above UINT32_MAX is held at UINT32_MAX instead of wrapping when narrowed.
    if (at_ >= 0) {
        options.at = at_ > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(at_);
    } else {
        // By default the block goes 0x8000 bytes before the end when the image has room for that
        // plus a 64-byte block: the default 8 MiB size gives 8355840, while a 20000-byte image
        // puts it at 0.
        options.at = size_ >= 0x8000 + 64 ? size_ - 0x8000 : 0;
    }
    CheckTestImage(options);
    host::CatchInterrupts();
    programs::OutputFile out(output_, programs::OutputFile::OnInterrupt::Stop);
    WriteTestImage(options, out.Stream());
    out.Commit();
    return 0;
}

} // namespace tolvexpc
